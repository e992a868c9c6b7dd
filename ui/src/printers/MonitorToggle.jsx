// "Im Hintergrund mitschreiben": the monitor's systemd user unit, which runs
// the printers' links without a window, switched on or off.
export function monitorHint(service) {
  if (service.error) return service.error;
  if (!service.installed) return 'Der Hintergrunddienst ist nicht installiert.';
  if (!service.enabled) return 'Drucke werden nur erfasst, solange dieses Fenster offen ist.';
  if (!service.active) return 'Eingeschaltet, aber der Hintergrunddienst läuft gerade nicht.';
  return 'Der Hintergrunddienst erfasst Drucke auch ohne Fenster.';
}

// `monitor`: what useMonitorService gives.
export default function MonitorToggle({ monitor }) {
  const { service, busy, toggle } = monitor;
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
