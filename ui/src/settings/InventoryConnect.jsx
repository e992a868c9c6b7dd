// "Mit Inventar im Netzwerk verbinden": this window works on the inventory
// another PC serves, from the pairing link that PC made (and an address, where
// the link's host name is not reached from here), or back on its own with "Trennen".
import { useState } from 'preact/hooks';
import { connectInventory, disconnectInventory, findInventories } from '../api/inventoryConnection.js';
import { FormDialog, TextField } from '../common/Modal.jsx';
import { errorText } from '../common/errorText.js';
import { useOtherInventory } from '../common/otherInventory.js';
import { usePolling } from '../common/usePolling.js';
import { foundAddress, foundHint } from './inventoryConnect.js';

const FIND_EVERY_MS = 3000;

function FoundList({ onChoose }) {
  const [answer, setAnswer] = useState(null);
  usePolling(async () => {
    try {
      setAnswer(await findInventories());
    } catch (error) {
      console.error('Fehler bei der Suche im Netzwerk:', error);
      setAnswer({ available: false, found: [] });
    }
  }, FIND_EVERY_MS);
  const hint = foundHint(answer);
  return (
    <div class="inventory-found">
      <div class="inventory-found-label">Im Netzwerk gefunden</div>
      {hint && <p class="muted small">{hint}</p>}
      {answer?.found.length > 0 && (
        <ul class="inventory-found-list">
          {answer.found.map((found) => (
            <li key={`${found.name}@${found.address}`}>
              <button type="button" class="btn" onClick={() => onChoose(found)}>
                {found.name} <span class="muted">({foundAddress(found)})</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function ConnectDialog({ onClose, onConnected }) {
  const [link, setLink] = useState('');
  const [address, setAddress] = useState('');
  const [refusal, setRefusal] = useState('');
  const [busy, setBusy] = useState(false);
  const submit = async (event) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    setRefusal('');
    try {
      await connectInventory(link.trim(), address.trim());
      onConnected();
    } catch (error) {
      setRefusal(errorText(error));
      setBusy(false);
    }
  };
  return (
    <FormDialog
      title="Mit Inventar im Netzwerk verbinden"
      wide
      onClose={onClose}
      onSubmit={submit}
      refusal={refusal}
      saving={busy || link.trim() === ''}
      submitLabel={busy ? 'Verbinde …' : 'Verbinden'}
    >
      <TextField
        id="inventory-link"
        label="Kopplungslink"
        hint="Am PC mit dem Inventar: Einstellungen → Im Netzwerk freigeben → Gerät koppeln."
        value={link}
        onValue={setLink}
        placeholder="https://…/#token=…&fingerprint=SHA256:…"
      />
      <TextField
        id="inventory-address"
        label="Adresse (wenn nötig)"
        hint="Rechnername oder IP-Adresse mit Port, falls der Name im Link hier nicht erreichbar ist."
        value={address}
        onValue={setAddress}
        placeholder="192.168.1.20:8442"
      />
      <FoundList onChoose={(found) => setAddress(foundAddress(found))} />
    </FormDialog>
  );
}

export default function InventoryConnect() {
  const { connection, changed } = useOtherInventory();
  const [open, setOpen] = useState(false);
  const [status, setStatus] = useState('');

  const disconnect = async () => {
    try {
      await disconnectInventory();
      changed();
    } catch (error) {
      setStatus('❌ Fehler: ' + errorText(error));
    }
  };

  return (
    <section class="settings-section inventory-connect">
      <h2>🔗 Mit Inventar im Netzwerk verbinden</h2>
      {connection ? (
        <>
          <p>
            Dieses Fenster arbeitet mit dem Inventar auf <strong>{connection.host}</strong>. Das eigene Inventar
            bleibt unverändert.
          </p>
          <button type="button" class="btn" onClick={disconnect}>
            Trennen
          </button>
        </>
      ) : (
        <>
          <p>Mit dem Inventar eines anderen PCs arbeiten, der es im Netzwerk freigibt.</p>
          <button type="button" class="btn btn-primary" onClick={() => setOpen(true)}>
            Mit Inventar im Netzwerk verbinden
          </button>
        </>
      )}
      {status && (
        <div class="settings-status" role="status">
          {status}
        </div>
      )}
      {open && (
        <ConnectDialog
          onClose={() => setOpen(false)}
          onConnected={() => {
            setOpen(false);
            changed();
          }}
        />
      )}
    </section>
  );
}
