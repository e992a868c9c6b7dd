// One printer on the printers page: its link state, the job it runs, its
// slots, and what can be done with it.
import PrinterJob from '../common/PrinterJob.jsx';
import PrinterLinkState from '../common/PrinterLinkState.jsx';
import MissedPrintsNote from './MissedPrintsNote.jsx';
import { PRINTER_KINDS } from './printerForm.js';
import SlotRow from './SlotRow.jsx';

// The link refuses a certificate other than the one pinned and says so in its state line.
export function certificateChanged(state) {
  return state?.link === 'error' && /Zertifikat/.test(state?.message ?? '');
}

function kindLabel(kind) {
  return PRINTER_KINDS.find((entry) => entry.kind === kind)?.label ?? kind;
}

// slots: where spools are loaded (spoolSlots.js), on this printer or another.
export default function PrinterCard({ printer, spools, slots, monitor, onEdit, onDelete, onChooseSpool, onCreateSpool, onAcceptCertificate }) {
  const headingId = `printer-${printer.id}-heading`;
  const job = printer.state?.job ?? null;
  return (
    <section class="card printer-card" aria-labelledby={headingId}>
      <div class="printer-card-header">
        <div class="printer-card-title">
          <h2 id={headingId}>{printer.name}</h2>
          <span class="muted small">
            {kindLabel(printer.kind)} · {printer.host}
          </span>
        </div>
        <div class="printer-card-actions">
          {onEdit && (
            <button type="button" class="row-button" aria-label={`„${printer.name}“ bearbeiten`} title="Bearbeiten" onClick={onEdit}>
              ✎
            </button>
          )}
          <button type="button" class="row-button row-button-delete" aria-label={`„${printer.name}“ löschen`} title="Löschen" onClick={onDelete}>
            🗑
          </button>
        </div>
      </div>
      <div class="printer-state-line">
        <PrinterLinkState state={printer.state} />
        {certificateChanged(printer.state) && onAcceptCertificate && (
          <button type="button" class="btn" onClick={onAcceptCertificate}>
            Neues Zertifikat annehmen
          </button>
        )}
      </div>
      <MissedPrintsNote printer={printer} monitor={monitor} />
      <div class="printer-job-area">{job ? <PrinterJob job={job} /> : <div class="muted">Kein Druck läuft</div>}</div>
      {printer.slots.length > 0 && (
        <ul class="slot-list" aria-label={`Spulenplätze von ${printer.name}`}>
          {printer.slots.map((slot) => (
            <SlotRow
              key={slot.slot}
              printerId={printer.id}
              slot={slot}
              spools={spools}
              slots={slots}
              onChoose={(spoolId) => onChooseSpool(slot, spoolId)}
              onCreateSpool={() => onCreateSpool(slot)}
            />
          ))}
        </ul>
      )}
    </section>
  );
}
