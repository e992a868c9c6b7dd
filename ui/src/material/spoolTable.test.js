import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  fillColor,
  fillPercent,
  groupLocation,
  groupedRows,
  groupSpools,
  groupSpoolsBy,
  groupSpoolsByPlace,
  listRows,
  nextSort,
  sortSpools,
  visibleColumnsFrom,
  allColumnsVisible,
} from './spoolTable.js';
import { spoolRecord as spool } from '../testing/spoolFixtures.js';
import { filterByPlace, filterSpools, searchTexts } from './spoolFilter.js';

// The cases the backend's window test checks too (spool_table_window_test.cpp).
const groupWeightCases = JSON.parse(
  readFileSync(resolve(import.meta.dirname ?? '.', '../../../tests/fixtures/group_weight_cases.json'), 'utf8'),
).cases;

const ids = (list) => list.map((s) => s.id);

describe('sortSpools', () => {
  it.each([
    ['upper case before lower case', 'manufacturer', 'asc', [['bambu'], ['Bambu Lab'], ['Zeta'], ['alpha']], [2, 3, 4, 1]],
    ['ä after z', 'manufacturer', 'asc', [['Ärger'], ['Zeta'], ['zeta']], [2, 3, 1]],
    ['descending', 'manufacturer', 'desc', [['A'], ['C'], ['B']], [2, 3, 1]],
    ['equal values keep the delivered order', 'manufacturer', 'asc', [['B'], ['A'], ['B'], ['A']], [2, 4, 1, 3]],
    ['equal values keep it when descending too', 'manufacturer', 'desc', [['B'], ['A'], ['B'], ['A']], [1, 3, 2, 4]],
    ['missing text counts as empty', 'location', 'asc', [['b'], [undefined], ['a']], [2, 3, 1]],
  ])('%s', (_name, key, direction, values, expected) => {
    const list = values.map(([value], i) => spool(i + 1, { [key]: value }));
    expect(ids(sortSpools(list, { key, direction }))).toEqual(expected);
  });

  it.each([
    ['numbers as numbers', 'weight_remaining', [{ weight_remaining: 100 }, { weight_remaining: 20 }, { weight_remaining: 3 }], [3, 2, 1]],
    ['stock_total sums spools and refills', 'stock_total', [
      { in_stock_spools: 2, in_stock_refills: 1 },
      { in_stock_spools: 2, in_stock_refills: 0 },
      { in_stock_spools: 0, in_stock_refills: 1 },
    ], [3, 2, 1]],
    ['a missing count is 0', 'stock_total', [{ in_stock_spools: 1, in_stock_refills: undefined }, { in_stock_spools: undefined, in_stock_refills: 0 }], [2, 1]],
  ])('%s', (_name, key, fields, expected) => {
    const list = fields.map((f, i) => spool(i + 1, f));
    expect(ids(sortSpools(list, { key, direction: 'asc' }))).toEqual(expected);
  });

  it('leaves the loaded list as it was', () => {
    const list = [spool(1, { manufacturer: 'B' }), spool(2, { manufacturer: 'A' })];
    sortSpools(list, { key: 'manufacturer', direction: 'asc' });
    expect(ids(list)).toEqual([1, 2]);
  });
});

describe('nextSort', () => {
  it.each([
    [{ key: 'manufacturer', direction: 'asc' }, 'manufacturer', 'desc'],
    [{ key: 'manufacturer', direction: 'desc' }, 'manufacturer', 'asc'],
    [{ key: 'manufacturer', direction: 'desc' }, 'type', 'asc'],
    [{ key: 'manufacturer', direction: 'asc' }, 'type', 'asc'],
  ])('from %j a click on %s gives %s', (sort, key, direction) => {
    expect(nextSort(sort, key)).toEqual({ key, direction });
  });
});

describe('groupSpools', () => {
  it.each([
    ['same filament, different location', [{}, { location: 'Keller' }], [[1, 2]]],
    ['different colour code', [{ color_code: 'A' }, { color_code: 'B' }], [[1], [2]]],
    ['missing and empty colour code are equal', [{ color_code: null }, { color_code: '' }], [[1, 2]]],
    ['different German colour name', [{}, { color_name_de: 'schwarz' }], [[1], [2]]],
    ['different colour', [{}, { color: '#000001' }], [[1], [2]]],
    ['groups in the order of their first member', [{ type: 'PETG' }, {}, { type: 'PETG' }], [[1, 3], [2]]],
  ])('%s', (_name, fields, expected) => {
    const groups = groupSpools(fields.map((f, i) => spool(i + 1, f)));
    expect(groups.map((g) => ids(g.spools))).toEqual(expected);
  });

  it('takes its fields from the first member and sums the weights', () => {
    const [group] = groupSpools([
      spool(1, { weight_remaining: 200, weight_total: 1000, colors: ['#111', '#222'] }),
      spool(2, { weight_remaining: 750.5, weight_total: 1000 }),
    ]);
    expect(group).toMatchObject({
      key: 'Bambu Lab|PLA|Black|Schwarz||#000000',
      manufacturer: 'Bambu Lab',
      material: 'PLA',
      color_name_en: 'Black',
      color_name_de: 'Schwarz',
      color_code: '',
      color: '#000000',
      colors: ['#111', '#222'],
      totalWeightRemaining: 950.5,
      totalWeightTotal: 2000,
    });
  });

  it.each(groupWeightCases.map((c) => [c.label, c.members, c.shown]))(
    'shows its sums to the tenth of a gram: %s',
    (_label, members, shown) => {
      const [group] = groupSpools(members.map((grams, i) => spool(i + 1, { weight_remaining: grams, weight_total: grams })));
      expect(group.totalWeightRemaining).toBe(shown);
      expect(group.totalWeightTotal).toBe(shown);
    },
  );

  // The figures a group row shows, which the backend's window answers alike.
  it('counts the members, their stock and their distinct places', () => {
    const [group] = groupSpools([
      spool(1, { in_stock_spools: 2, in_stock_refills: 1, location: 'Regal 1' }),
      spool(2, { in_stock_spools: 0, in_stock_refills: 4, location: ' ' }),
      spool(3, { in_stock_spools: 1, in_stock_refills: 0, location: 'Regal 1' }),
    ]);
    expect(group).toMatchObject({ spoolCount: 3, stockSpools: 3, stockRefills: 5, placeCount: 1, place: 'Regal 1' });
  });

  it.each([
    ['one place', ['Regal 1', 'Regal 1'], 'Regal 1'],
    ['two places', ['Regal 1', 'Keller'], 'gemischt'],
    ['blank places are left out', ['Regal 1', '  ', ''], 'Regal 1'],
    ['no place', ['', ' '], '-'],
  ])('location: %s', (_name, places, expected) => {
    const [group] = groupSpools(places.map((location, i) => spool(i + 1, { location })));
    expect(groupLocation(group)).toBe(expected);
  });
});

describe('groupSpoolsByPlace', () => {
  it.each([
    ['places differ by case', ['Regal', 'regal'], [['Regal', [1]], ['regal', [2]]]],
    ['blanks around a place make it another place', ['Keller', ' Keller'], [['Keller', [1]], [' Keller', [2]]]],
    ['blank, empty and missing places are no place', ['  ', '', undefined, 'Keller'], [[null, [1, 2, 3]], ['Keller', [4]]]],
  ])('%s', (_name, places, expected) => {
    const groups = groupSpoolsByPlace(places.map((location, i) => spool(i + 1, { location })));
    expect(groups.map((group) => [group.place, ids(group.spools)])).toEqual(expected);
  });
});

describe('fill level', () => {
  it.each([
    [90, 1000, 9, '#ef4444'],
    [100, 1000, 10, '#f97316'],
    [320, 1000, 32, '#f97316'],
    [330, 1000, 33, '#eab308'],
    [650, 1000, 65, '#eab308'],
    [660, 1000, 66, '#3b82f6'],
    [325, 1000, 33, '#eab308'],
    [324.9, 1000, 32, '#f97316'],
    [500, 0, 0, '#ef4444'],
    [1500, 1000, 150, '#3b82f6'],
  ])('%s of %s is %s %% in %s', (remaining, total, percent, colour) => {
    expect(fillPercent(remaining, total)).toBe(percent);
    expect(fillColor(percent)).toBe(colour);
  });
});

describe('visibleColumnsFrom', () => {
  it('takes only the column ids of the table', () => {
    const settings = { tables: { material: { visibleColumns: { location: false, name_en: false, color: false, label: false } } } };
    expect(visibleColumnsFrom(settings, allColumnsVisible())).toEqual({ ...allColumnsVisible(), location: false, label: false });
  });

  it('keeps the current choice without a stored one', () => {
    expect(visibleColumnsFrom({ tables: {} }, allColumnsVisible())).toEqual(allColumnsVisible());
  });
});

// The backend's window orders and groups a long inventory by the same cases
// (tests/fixtures/spool_table_cases.json, read by spool_table_window_test too).
describe('the shared cases of order and groups', () => {
  const shared = JSON.parse(
    readFileSync(resolve(import.meta.dirname ?? '.', '../../../tests/fixtures/spool_table_cases.json'), 'utf8'),
  );
  const byId = new Map(shared.spools.map((spool) => [spool.id, { ...shared.base, ...spool }]));
  const listed = shared.listed.map((id) => byId.get(id));
  const rowNames = (rows) =>
    rows.map((row) => (row.kind === 'group' ? `g${row.group.key}` : `${row.member ? 'm' : ''}${row.spool.id}`));

  it.each(shared.sorts.map((c) => [c.key, c.direction, c]))('sorts by %s %s', (_key, _direction, c) => {
    expect(rowNames(listRows(sortSpools(listed, c)))).toEqual(c.rows);
  });

  // Each group's figures that the case names, and no group the case lacks.
  const expectGroups = (groups, expected) => {
    expect(groups.map((group) => group.key)).toEqual(Object.keys(expected));
    for (const group of groups) {
      const figures = Object.fromEntries(Object.keys(expected[group.key]).map((figure) => [figure, group[figure]]));
      expect(figures).toEqual(expected[group.key]);
    }
  };

  it.each(shared.grouped.map((c) => [c.key, c.direction, c.by ?? 'filament', c]))(
    'groups sorted by %s %s by %s',
    (_key, _direction, by, c) => {
      const groups = groupSpoolsBy(by, sortSpools(listed, c));
      expect(rowNames(groupedRows(groups, new Set(c.expanded), by))).toEqual(c.rows);
      expectGroups(groups, c.groups);
    },
  );

  it.each(shared.placed.map((c) => [c.place, c.filter ?? '', c.key, c.direction, c.grouped, c]))(
    'keeps the place %j with the filter %j, sorted by %s %s, grouped %s',
    (place, filter, _key, _direction, grouped, c) => {
      const sorted = sortSpools(listed, c);
      const kept = filterByPlace(filterSpools(sorted, searchTexts(sorted), filter), place);
      expect(kept).toHaveLength(c.shown);
      if (!grouped) {
        expect(rowNames(listRows(kept))).toEqual(c.rows);
        return;
      }
      const by = c.by ?? 'filament';
      const groups = groupSpoolsBy(by, kept);
      expect(rowNames(groupedRows(groups, new Set(c.expanded), by))).toEqual(c.rows);
      expectGroups(groups, c.groups);
    },
  );
});
