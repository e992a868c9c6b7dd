// A host that keeps no history of its jobs (OctoPrint): what ended while no
// link ran is never known, unless the monitor runs without the window.
export const MISSED_PRINTS_KINDS = ['octoprint'];

// `monitor`: what useMonitorService gives. Said until the monitor is switched on.
export default function MissedPrintsNote({ printer, monitor }) {
  const { service, busy, toggle } = monitor;
  if (!MISSED_PRINTS_KINDS.includes(printer.kind) || service?.enabled) return null;
  const switchable = Boolean(service?.installed) && !service.error;
  return (
    <p class="printer-note muted small">
      Drucke, die endeten, während Trolvin nicht lief, fehlen –{' '}
      {switchable ? (
        <button type="button" class="note-action" disabled={busy} onClick={() => toggle(true)}>
          Hintergrund-Mitschreiben einschalten
        </button>
      ) : (
        'Hintergrund-Mitschreiben einschalten'
      )}
    </p>
  );
}
