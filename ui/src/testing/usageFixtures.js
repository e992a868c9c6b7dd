// Prints, journal events and projects as the usage commands answer them;
// tests override what they need.
export function printRecord(id, fields = {}) {
  return {
    id,
    name: `Druck ${id}`,
    printed_at: '2026-12-15T14:30',
    duration_s: 5400,
    status: 'done',
    notes: '',
    project_id: null,
    usages: [{ spool_id: 1, grams: 34 }],
    grams: 34,
    cost: null,
    ...fields,
  };
}

export function journalEvent(id, fields = {}) {
  return {
    id,
    at: '2026-12-15T13:30:00Z',
    spool_id: 1,
    spool_label: 'PLA #1',
    kind: 'weighed',
    grams_delta: -12,
    weight_after: 812,
    print_id: null,
    details: {},
    printer_name: null,
    ...fields,
  };
}

export function projectRecord(id, fields = {}) {
  return { id, name: `Projekt ${id}`, notes: '', prints: 0, grams: 0, cost: null, ...fields };
}
