// The page's field list against the backend's declarations: a field the
// backend answers but the page does not know would reach the journal and the
// exchange as a raw key, and a sortable column the backend's window does not
// know fails as soon as a long inventory is sorted by it.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { defaultSpoolForm } from '../editor/spoolForm.js';
import { COLUMNS } from '../material/spoolTable.js';
import { RECORD_FIELDS, SPOOL_FIELDS, spoolField } from './spoolFields.js';

const SPOOL_RECORD = readFileSync(
  join(dirname(fileURLToPath(import.meta.url)), '../../../src/core/inventory/spool_record.h'),
  'utf8',
);

function declaredKeys() {
  const fields = SPOOL_RECORD.slice(SPOOL_RECORD.indexOf('kSpoolFields = record_fields<Spool>('));
  const list = fields.slice(0, fields.indexOf(';'));
  return [...list.matchAll(/(?:field|row_id)\(&Spool::\w+, "(\w+)"/g)].map((match) => match[1]);
}

function declaredSortKeys() {
  const start = SPOOL_RECORD.indexOf('kSpoolSortKeys = {');
  const list = SPOOL_RECORD.slice(start, SPOOL_RECORD.indexOf('};', start));
  return [...list.matchAll(/(?:sort_by_field\("(\w+)"\)|SpoolSortKey\{"(\w+)")/g)].map((match) => match[1] ?? match[2]);
}

describe('the spool fields', () => {
  it('read the backend declarations they are checked against', () => {
    expect(declaredKeys()).toContain('purchase_date');
    expect(declaredSortKeys()).toContain('stock_total');
  });

  it('are every field of the record but its id, each once, each labelled', () => {
    const keys = RECORD_FIELDS.map((field) => field.key);
    expect(new Set(keys).size).toBe(keys.length);
    expect([...keys].sort()).toEqual(declaredKeys().filter((key) => key !== 'id').sort());
    for (const field of RECORD_FIELDS) expect(field.label, field.key).toMatch(/\S/);
  });

  it('give the sortable columns in the order and with the keys the backend sorts by', () => {
    const sortable = COLUMNS.filter((column) => column.sortKey).map((column) => column.sortKey);
    expect(sortable).toEqual(declaredSortKeys());
  });

  it('give each column a distinct id and each form field a distinct name the form starts with', () => {
    const ids = COLUMNS.map((column) => column.id);
    expect(new Set(ids).size).toBe(ids.length);
    const names = RECORD_FIELDS.filter((field) => field.form).map((field) => field.form.name);
    expect(new Set(names).size).toBe(names.length);
    expect(Object.keys(defaultSpoolForm())).toEqual(expect.arrayContaining(names));
    for (const row of SPOOL_FIELDS) expect(row.key !== undefined || row.column !== undefined).toBe(true);
  });

  it('look a field up by its key', () => {
    expect(spoolField('weight_total')).toMatchObject({ label: 'Füllgewicht', value: 'grams' });
    expect(spoolField('unknown')).toBeUndefined();
  });
});
