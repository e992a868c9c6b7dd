// The strip above the page while the window works on another PC's inventory:
// where, "Trennen" back to this PC's own, and a lost connection with
// "Erneut versuchen" instead of errors on every view.
import { useEffect, useState } from 'preact/hooks';
import { disconnectInventory, onConnectionLost } from '../api/inventoryConnection.js';
import { getChangeToken } from '../api/spools.js';
import { errorText } from '../common/errorText.js';

export default function InventoryBanner({ connection, onChanged }) {
  const [lost, setLost] = useState('');
  const [busy, setBusy] = useState(false);

  useEffect(() => onConnectionLost((text) => setLost(text)), []);

  const retry = async () => {
    setBusy(true);
    try {
      await getChangeToken();
      setLost('');
      onChanged();
    } catch (error) {
      setLost(errorText(error));
    } finally {
      setBusy(false);
    }
  };

  const disconnect = async () => {
    setBusy(true);
    try {
      await disconnectInventory();
      onChanged();
    } catch (error) {
      setLost(errorText(error));
      setBusy(false);
    }
  };

  return (
    <div class={lost ? 'inventory-banner inventory-banner-lost' : 'inventory-banner'} role="status">
      <span class="inventory-banner-text">
        {lost ? (
          <>
            <strong>Verbindung verloren:</strong> {lost}
          </>
        ) : (
          <>
            Inventar auf <strong>{connection.host}</strong>
          </>
        )}
      </span>
      {lost && (
        <button type="button" class="btn" disabled={busy} onClick={retry}>
          Erneut versuchen
        </button>
      )}
      <button type="button" class="btn" disabled={busy} onClick={disconnect}>
        Trennen
      </button>
    </div>
  );
}
