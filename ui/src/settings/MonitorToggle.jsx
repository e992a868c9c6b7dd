// "Im Hintergrund mitschreiben": the monitor's systemd user unit, which runs
// the printers' links without a window, switched on or off; on the "Drucker"
// page and in "Einstellungen".
import { useEffect, useState } from 'preact/hooks';
import { getMonitorService, setMonitorService } from '../api/printers.js';
import { errorText, quotedErrorText } from '../common/errorText.js';
import './MonitorToggle.css';
import { useOtherInventory } from '../common/otherInventory.js';
import OwnerOnly from '../common/OwnerOnly.jsx';

export function monitorHint(service) {
  if (service.error) return service.error;
  if (!service.installed) return 'Der Hintergrunddienst ist nicht installiert.';
  if (!service.enabled) return 'Drucke werden nur erfasst, solange dieses Fenster offen ist.';
  if (!service.active) return 'Eingeschaltet, aber der Hintergrunddienst läuft gerade nicht.';
  return 'Der Hintergrunddienst erfasst Drucke auch ohne Fenster.';
}

export default function MonitorToggle() {
  // null until the first answer.
  const [service, setService] = useState(null);
  const [busy, setBusy] = useState(false);
  // The background service runs on the PC that owns the inventory.
  const { connection } = useOtherInventory();

  useEffect(() => {
    if (connection) return undefined;
    let current = true;
    getMonitorService()
      .then((answer) => current && setService(answer))
      // Where the unit cannot be asked (no user session of systemd), the switch says why and stays off.
      .catch((error) => {
        console.error('Fehler beim Laden des Hintergrunddienstes:', error);
        if (current) setService({ installed: false, enabled: false, active: false, error: errorText(error) });
      });
    return () => {
      current = false;
    };
  }, []);

  const toggle = async (enabled) => {
    setBusy(true);
    try {
      setService(await setMonitorService(enabled));
    } catch (error) {
      console.error('Fehler beim Schalten des Hintergrunddienstes:', error);
      window.alert('Fehler beim Schalten des Hintergrunddienstes: ' + quotedErrorText(error));
    } finally {
      setBusy(false);
    }
  };

  if (connection) return <OwnerOnly host={connection.host} />;
  if (service === null) return null;
  return (
    <div class="monitor-toggle">
      <label>
        <input
          type="checkbox"
          checked={service.enabled}
          disabled={busy || !service.installed}
          onChange={(event) => toggle(event.currentTarget.checked)}
        />{' '}
        Im Hintergrund mitschreiben
      </label>
      <span class="muted small">{monitorHint(service)}</span>
    </div>
  );
}
