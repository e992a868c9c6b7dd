// A spool's fields as the page knows them, once: the record's key (as
// get_spools answers it), its German label (the journal names a changed field
// by it), how the editor's form holds it, and the material table's column that
// shows it. The editor's form record (editor/spoolForm.js), the table's columns
// and cells (material/spoolTable.js, tableRows.jsx) and the journal's sentences
// (journalSentences.js) are derived from this list.
//
// form: the form record's name for the field and its kind (spoolForm.js says
//   what each kind starts as and how it goes to and from the record); `input`
//   lets the editor draw a plain text input for it among the spool's own
//   fields, with that label and placeholder. A field without `form` is set by
//   the form's own rules (the German name, the remaining weight, the stock).
// column: the table's column (id, the column menu's label, the header, a fixed
//   width); rows in this list's order are the table's column order, and a row
//   without `key` is a column that shows no single field. A column whose field
//   has no cell of its own in tableRows.jsx shows the field's text.
// value: how the journal writes the field's values ('grams', 'date'; else as
//   text or a number).
export const SPOOL_FIELDS = [
  {
    key: 'name_en',
    label: 'Label',
    form: { name: 'label', kind: 'text' },
    column: { id: 'label', menuLabel: 'Spulen-Label', header: 'Spulen-Label' },
  },
  {
    key: 'manufacturer',
    label: 'Hersteller',
    form: { name: 'manufacturer', kind: 'text' },
    column: { id: 'manufacturer', menuLabel: 'Hersteller', header: 'Hersteller' },
  },
  {
    key: 'type',
    label: 'Material',
    form: { name: 'material', kind: 'text' },
    column: { id: 'type', menuLabel: 'Material', header: 'Material' },
  },
  {
    key: 'color_name_en',
    label: 'Farbe (EN)',
    form: { name: 'color_name_en', kind: 'text' },
    column: { id: 'color_name', menuLabel: 'Farbe', header: 'Farbe' },
  },
  {
    key: 'weight_remaining',
    label: 'Rest',
    value: 'grams',
    column: { id: 'weight_remaining', menuLabel: 'Füllstand', header: 'Aktuell offen' },
  },
  { column: { id: 'stock_total', menuLabel: 'Lagerbestand', header: 'Lager', sortKey: 'stock_total', width: '188px' } },
  {
    key: 'location',
    label: 'Ort',
    form: { name: 'location', kind: 'text', input: { label: 'Lagerort', placeholder: 'z.B. Regal 1', usedValues: 'locations' } },
    column: { id: 'location', menuLabel: 'Lagerort', header: 'Ort' },
  },
  { column: { id: 'actions', menuLabel: 'Aktionen', header: '', sortKey: null, width: '136px' } },
  { key: 'name_de', label: 'Name (DE)' },
  { key: 'color', label: 'Farbton', form: { name: 'color', kind: 'colour' } },
  { key: 'color_name_de', label: 'Farbe (DE)', form: { name: 'color_name_de', kind: 'text' } },
  { key: 'color_code', label: 'Farbcode', form: { name: 'color_code', kind: 'optional_text' } },
  { key: 'colors', label: 'Farben', form: { name: 'colors', kind: 'list' } },
  { key: 'diameter', label: 'Durchmesser', form: { name: 'diameter', kind: 'number' } },
  { key: 'weight_total', label: 'Füllgewicht', value: 'grams', form: { name: 'initial_weight', kind: 'number' } },
  { key: 'weight_empty', label: 'Leergewicht', value: 'grams', form: { name: 'empty_weight', kind: 'number' } },
  { key: 'in_stock_spools', label: 'Spulen' },
  { key: 'in_stock_refills', label: 'Refills' },
  { key: 'price', label: 'Preis', form: { name: 'price', kind: 'optional_number' } },
  { key: 'purchase_date', label: 'Kaufdatum', value: 'date', form: { name: 'purchase_date', kind: 'date' } },
];

// The record's fields (rows with a key), and the one of a key.
export const RECORD_FIELDS = SPOOL_FIELDS.filter((field) => field.key !== undefined);

const BY_KEY = new Map(RECORD_FIELDS.map((field) => [field.key, field]));

export function spoolField(key) {
  return BY_KEY.get(key);
}
