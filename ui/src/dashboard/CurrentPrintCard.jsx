// The card "Aktueller Druck": the job each printer runs, asked for again every
// few seconds while the dashboard is shown; "Leerlauf" while none runs.
import { useState } from 'preact/hooks';
import { getPrinters } from '../api/printers.js';
import PrinterJob from '../common/PrinterJob.jsx';
import PrinterLinkState from '../common/PrinterLinkState.jsx';
import { usePolling } from '../common/usePolling.js';

export const CURRENT_PRINT_REFRESH_MS = 2500;

// A printer that runs no job: ready when its link stands, else its state line.
function IdlePrinter({ printer }) {
  return (
    <li class="current-print-idle small">
      <span class="current-print-printer">{printer.name}</span>
      {printer.state?.link === 'connected' && !printer.state?.message ? (
        <span class="muted">Drucker bereit</span>
      ) : (
        <PrinterLinkState state={printer.state} className="muted" />
      )}
    </li>
  );
}

export default function CurrentPrintCard() {
  // [] until the first answer: the card then shows what it showed before printers existed.
  const [printers, setPrinters] = useState([]);
  usePolling(async () => {
    try {
      setPrinters(await getPrinters());
    } catch (error) {
      console.error('Fehler beim Laden der Drucker:', error);
    }
  }, CURRENT_PRINT_REFRESH_MS);

  const printing = printers.filter((printer) => printer.state?.job);
  const idle = printers.filter((printer) => !printer.state?.job);
  return (
    <section class="card dashboard-card" aria-labelledby="current-print-heading">
      <h2 class="card-heading" id="current-print-heading">
        Aktueller Druck
      </h2>
      {printing.length === 0 ? (
        <>
          <div class="status-row">
            <span class="status-dot" aria-hidden="true" />
            <span>Leerlauf</span>
          </div>
          <div class="muted">Kein Druck läuft</div>
        </>
      ) : (
        <ul class="current-print-jobs">
          {printing.map((printer) => (
            <li key={printer.id} class="current-print-job">
              <div class="muted small">{printer.name}</div>
              <PrinterJob job={printer.state.job} />
            </li>
          ))}
        </ul>
      )}
      {idle.length > 0 && (
        <ul class="current-print-idle-list" aria-label="Drucker ohne Druck">
          {idle.map((printer) => (
            <IdlePrinter key={printer.id} printer={printer} />
          ))}
        </ul>
      )}
    </section>
  );
}
