// Where each spool is loaded, from the printers as get_printers lists them:
// spool id → "X1C · AMS 1 · Slot 2" (the printer's name and the slot's label).
// A spool is in one slot at a time; should a printer's report have put it in
// two, the first one listed is named.
export const NO_SLOTS = new Map();

export function spoolSlots(printers) {
  const slots = new Map();
  for (const printer of printers ?? []) {
    for (const slot of printer.slots ?? []) {
      if (slot.spool_id != null && !slots.has(slot.spool_id)) slots.set(slot.spool_id, `${printer.name} · ${slot.label}`);
    }
  }
  return slots;
}
