// One slot of a printer: the spool the inventory has loaded there, chosen
// with the spool chooser, beside what the printer reports; a disagreement is
// marked, and a tray whose tag names no spool of the inventory offers one.
import SpoolChooser from '../common/SpoolChooser.jsx';
import SlotReport from './SlotReport.jsx';
import { mismatchText, slotMismatch } from './slotMatch.js';

export default function SlotRow({ printerId, slot, spools, slots, onChoose, onCreateSpool }) {
  const spool = slot.spool_id == null ? null : spools.find((candidate) => candidate.id === slot.spool_id) ?? null;
  const mismatch = mismatchText(slotMismatch(spool, slot.reported));
  const unknownTag = Boolean(slot.reported?.tag) && slot.spool_id == null;
  const chooserId = `printer-${printerId}-slot-${slot.slot}`;
  return (
    <li class={mismatch ? 'slot-row slot-mismatch' : 'slot-row'} data-slot={slot.slot}>
      <div class="slot-label">{slot.label}</div>
      <div class="slot-spool">
        <SpoolChooser
          id={chooserId}
          label={`Spule in ${slot.label}`}
          spools={spools}
          slots={slots}
          spoolId={slot.spool_id ?? null}
          // Typing over the loaded spool only searches; the slot changes when another spool is chosen or it is emptied.
          onChoose={(spoolId) => spoolId !== null && onChoose(spoolId)}
          placeholder="Keine Spule – suchen …"
        />
      </div>
      <div class="slot-actions">
        {slot.spool_id != null && (
          <button type="button" class="row-button" aria-label={`${slot.label} leeren`} title="Spule herausnehmen" onClick={() => onChoose(null)}>
            ×
          </button>
        )}
      </div>
      <div class="slot-reported">
        <SlotReport reported={slot.reported} />
        {mismatch && (
          <div class="slot-mismatch-note" role="note">
            ⚠ {mismatch}
          </div>
        )}
        {unknownTag && (
          <button type="button" class="btn slot-create" onClick={onCreateSpool}>
            Als neue Spule anlegen
          </button>
        )}
      </div>
    </li>
  );
}
