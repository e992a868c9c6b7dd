// "Im Netzwerk freigeben": the switch, where devices reach this PC and the
// certificate's fingerprint they pin, pairing a new device by a QR code of its
// link, and the paired devices with "Entfernen".
import { useEffect, useRef, useState } from 'preact/hooks';
import {
  createDeviceToken,
  getDeviceTokens,
  getNetworkSharing,
  revokeDeviceToken,
  setNetworkSharing,
} from '../api/network.js';
import QrCode from '../common/QrCode.jsx';
import { errorText } from '../common/errorText.js';
import { DEVICE_ACCESS, accessLabel, deviceTime } from './networkSharing.js';

function DeviceList({ devices, onRemove }) {
  if (devices.length === 0) return <p class="sharing-devices-empty">Noch kein Gerät verbunden.</p>;
  return (
    <table class="sharing-devices">
      <thead>
        <tr>
          <th>Gerät</th>
          <th>Zugriff</th>
          <th>Hinzugefügt</th>
          <th>Zuletzt gesehen</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {devices.map((device) => (
          <tr key={device.id} data-device-id={device.id}>
            <td>{device.name}</td>
            <td>{accessLabel(device.access)}</td>
            <td>{deviceTime(device.created_at)}</td>
            <td>{deviceTime(device.last_used_at)}</td>
            <td>
              <button type="button" class="btn" onClick={() => onRemove(device)}>
                Entfernen
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function PairingForm({ onPaired }) {
  const [name, setName] = useState('');
  const [access, setAccess] = useState(DEVICE_ACCESS[0].id);
  const [busy, setBusy] = useState(false);
  const submit = async (event) => {
    event.preventDefault();
    if (busy || name.trim() === '') return;
    setBusy(true);
    await onPaired(name.trim(), access);
    setBusy(false);
    setName('');
  };
  return (
    <form class="sharing-pair-form" onSubmit={submit}>
      <label>
        Gerätename
        <input type="text" value={name} maxLength={100} placeholder="Handy an der Werkbank" onInput={(e) => setName(e.currentTarget.value)} />
      </label>
      <label>
        Zugriff
        <select value={access} onChange={(e) => setAccess(e.currentTarget.value)}>
          {DEVICE_ACCESS.map((choice) => (
            <option key={choice.id} value={choice.id}>
              {choice.label}
            </option>
          ))}
        </select>
      </label>
      <button type="submit" class="btn btn-primary" disabled={busy || name.trim() === ''}>
        Gerät koppeln
      </button>
    </form>
  );
}

export default function NetworkSharing() {
  const [sharing, setSharing] = useState(null);
  const [devices, setDevices] = useState([]);
  const [paired, setPaired] = useState(null);
  const [status, setStatus] = useState('');
  const [switching, setSwitching] = useState(false);
  const mounted = useRef(true);

  const loadDevices = () =>
    getDeviceTokens()
      .then((list) => mounted.current && setDevices(list))
      .catch((error) => mounted.current && setStatus('❌ Fehler: ' + errorText(error)));

  useEffect(() => {
    mounted.current = true;
    getNetworkSharing()
      .then((answer) => mounted.current && setSharing(answer))
      .catch((error) => mounted.current && setStatus('❌ Fehler: ' + errorText(error)));
    loadDevices();
    return () => {
      mounted.current = false;
    };
  }, []);

  const toggle = async (enabled) => {
    setSwitching(true);
    setStatus('');
    try {
      const answer = await setNetworkSharing(enabled);
      if (!mounted.current) return;
      setSharing(answer);
      if (!enabled) setPaired(null);
    } catch (error) {
      if (mounted.current) setStatus('❌ Fehler: ' + errorText(error));
    }
    if (mounted.current) setSwitching(false);
  };

  const pair = async (name, access) => {
    setStatus('');
    try {
      const made = await createDeviceToken(name, access);
      if (!mounted.current) return;
      setPaired(made);
      await loadDevices();
    } catch (error) {
      if (mounted.current) setStatus('❌ Fehler: ' + errorText(error));
    }
  };

  const remove = async (device) => {
    setStatus('');
    try {
      await revokeDeviceToken(device.id);
      if (!mounted.current) return;
      if (paired?.id === device.id) setPaired(null);
      await loadDevices();
    } catch (error) {
      if (mounted.current) setStatus('❌ Fehler: ' + errorText(error));
    }
  };

  return (
    <section class="settings-section network-sharing">
      <h2>📡 Im Netzwerk freigeben</h2>
      <p>Ein Handy am Regal oder ein zweiter PC arbeiten über HTTPS mit diesem Inventar.</p>
      <label class="sharing-switch">
        <input
          type="checkbox"
          checked={sharing?.enabled ?? false}
          disabled={sharing === null || switching}
          onChange={(e) => toggle(e.currentTarget.checked)}
        />
        Im Netzwerk freigeben
      </label>
      {status && (
        <div class="settings-status" role="status">
          {status}
        </div>
      )}
      {sharing?.enabled && (
        <div class="sharing-details">
          <div>
            Adresse: <code class="sharing-address">{sharing.address}</code>
          </div>
          <div>
            Fingerabdruck: <code class="sharing-fingerprint">{sharing.fingerprint}</code>
          </div>
          <h3>Neues Gerät</h3>
          <PairingForm onPaired={pair} />
          {paired && (
            <div class="sharing-pairing">
              <QrCode className="sharing-qr" text={paired.pair_url} label={`Kopplungslink für ${paired.name}`} />
              <p>
                Mit der Kamera von „{paired.name}“ scannen ({accessLabel(paired.access)}). Der Code gilt für dieses
                eine Gerät und wird nur jetzt gezeigt.
              </p>
            </div>
          )}
        </div>
      )}
      <h3>Gekoppelte Geräte</h3>
      <DeviceList devices={devices} onRemove={remove} />
    </section>
  );
}
