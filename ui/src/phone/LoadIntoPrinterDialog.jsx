// "In Drucker laden" on the phone: the spool in hand goes into a printer's
// slot (set_slot_spool), out of any slot it was in before. A refusal (a read
// token's device, say) stays in the dialog.
import { useState } from 'preact/hooks';
import { setSlotSpool } from '../api/printers.js';
import { errorText } from '../common/errorText.js';
import { FormDialog, FormField } from '../common/Modal.jsx';
import { spoolTitle } from '../common/spoolText.js';

// The place the dialog offers first: where the spool is loaded now, else the
// first empty slot of the first printer that has one, else the first slot.
export function offeredPlace(printers, spoolId) {
  const withSlots = printers.filter((printer) => printer.slots.length > 0);
  for (const printer of withSlots) {
    const loaded = printer.slots.find((slot) => slot.spool_id === spoolId);
    if (loaded) return { printerId: printer.id, slot: loaded.slot };
  }
  for (const printer of withSlots) {
    const empty = printer.slots.find((slot) => slot.spool_id == null);
    if (empty) return { printerId: printer.id, slot: empty.slot };
  }
  const [first] = withSlots;
  return first ? { printerId: first.id, slot: first.slots[0].slot } : { printerId: null, slot: null };
}

function slotOptionText(slot, spoolId) {
  if (slot.spool_id == null || slot.spool_id === spoolId) return slot.label;
  return `${slot.label} (belegt)`;
}

export default function LoadIntoPrinterDialog({ spool, printers, onDone, onClose }) {
  const [place, setPlace] = useState(() => offeredPlace(printers, spool.id));
  const [refusal, setRefusal] = useState(null);
  const [saving, setSaving] = useState(false);
  const printer = printers.find((candidate) => candidate.id === place.printerId) ?? null;

  const choosePrinter = (id) => {
    const chosen = printers.find((candidate) => candidate.id === id);
    const offered = offeredPlace([chosen], spool.id);
    setPlace({ printerId: id, slot: offered.slot });
  };

  const submit = async (event) => {
    event.preventDefault();
    if (place.printerId === null || place.slot === null) return;
    setSaving(true);
    try {
      await setSlotSpool(place.printerId, place.slot, spool.id);
      onDone();
    } catch (error) {
      console.error('Fehler bei „In Drucker laden“:', error);
      setRefusal(errorText(error));
      setSaving(false);
    }
  };

  return (
    <FormDialog title="In Drucker laden" onClose={onClose} onSubmit={submit} refusal={refusal} saving={saving}>
      <div class="remaining-spool">{spoolTitle(spool)}</div>
      <FormField id="load-printer" label="Drucker">
        <select id="load-printer" value={place.printerId ?? ''} onChange={(event) => choosePrinter(Number(event.currentTarget.value))}>
          {printers.map((candidate) => (
            <option key={candidate.id} value={candidate.id}>
              {candidate.name}
            </option>
          ))}
        </select>
      </FormField>
      <FormField id="load-slot" label="Slot">
        <select id="load-slot" value={place.slot ?? ''} onChange={(event) => setPlace({ ...place, slot: Number(event.currentTarget.value) })}>
          {(printer?.slots ?? []).map((slot) => (
            <option key={slot.slot} value={slot.slot}>
              {slotOptionText(slot, spool.id)}
            </option>
          ))}
        </select>
      </FormField>
    </FormDialog>
  );
}
