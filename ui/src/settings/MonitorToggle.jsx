// "Im Hintergrund mitschreiben": the monitor's systemd user unit, which runs
// the printers' links without a window, switched on or off; on the "Drucker"
// page and in "Einstellungen".
import './MonitorToggle.css';
import OwnerOnly from '../common/OwnerOnly.jsx';
import { useMonitorService } from './useMonitorService.js';

export function monitorHint(service) {
  if (service.error) return service.error;
  if (!service.installed) return 'Der Hintergrunddienst ist nicht installiert.';
  if (!service.enabled) return 'Drucke werden nur erfasst, solange dieses Fenster offen ist.';
  if (!service.active) return 'Eingeschaltet, aber der Hintergrunddienst läuft gerade nicht.';
  return 'Der Hintergrunddienst erfasst Drucke auch ohne Fenster.';
}

// `monitor`: what useMonitorService gives, where the page shares it with
// other parts (the printers' notes); without it the switch asks for itself.
export default function MonitorToggle({ monitor }) {
  return monitor ? <MonitorSwitch monitor={monitor} /> : <OwnMonitorSwitch />;
}

function OwnMonitorSwitch() {
  return <MonitorSwitch monitor={useMonitorService()} />;
}

function MonitorSwitch({ monitor }) {
  const { service, busy, toggle, connection } = monitor;
  // The background service runs on the PC that owns the inventory.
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
