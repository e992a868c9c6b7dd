// Printers as get_printers lists them; tests override what they need.
export function printerRecord(id, fields = {}) {
  return {
    id,
    name: `Drucker ${id}`,
    kind: 'bambu',
    host: `192.168.1.${id}`,
    port: 8883,
    file_port: 990,
    serial: `00M09A3501000${id}`,
    username: null,
    has_secret: true,
    slots: [],
    state: printerState(),
    ...fields,
  };
}

export function printerState(fields = {}) {
  return { link: 'connected', message: null, since: '2027-01-02T08:00:00Z', job: null, ...fields };
}

// A slot of a Bambu printer: AMS unit × 4 + tray, 254 the external holder.
export function slotRecord(slot, fields = {}) {
  const label = slot === 254 ? 'Extern' : `AMS ${Math.floor(slot / 4) + 1} · Slot ${(slot % 4) + 1}`;
  return { slot, label, spool_id: null, reported: null, ...fields };
}

export function trayReport(fields = {}) {
  return { material: 'PLA', color: '000000FF', remain_percent: 80, tag: null, ...fields };
}
