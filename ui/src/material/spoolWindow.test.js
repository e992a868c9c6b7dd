import { describe, expect, it } from 'vitest';
import { spoolRecord as spool } from '../testing/spoolFixtures.js';
import { rowOffsets } from '../common/windowedRows.js';
import { groupedRows, groupSpools, listRows } from './spoolTable.js';
import { holdsRows, isWindowed, tableRows, WINDOWED_ABOVE, windowOffsets, windowRequest } from './spoolWindow.js';

const heights = { spool: 79, group: 58 };
const heightOf = (kind) => heights[kind];

describe('isWindowed', () => {
  it.each([
    [0, false],
    [WINDOWED_ABOVE, false],
    [WINDOWED_ABOVE + 1, true],
    [undefined, false],
  ])('%s spools: %s', (count, expected) => {
    expect(isWindowed(count)).toBe(expected);
  });
});

describe('windowOffsets', () => {
  // The same heights the whole table gets from its rows: three filaments of
  // 3, 1 and 2 spools, the first and the last open, the single one too.
  const spools = [
    spool(1, { color: '#000001' }),
    spool(2, { color: '#000001' }),
    spool(3, { color: '#000002' }),
    spool(4, { color: '#000001' }),
    spool(5, { color: '#000003' }),
    spool(6, { color: '#000003' }),
  ];
  const groups = groupSpools(spools);
  const expanded = new Set(groups.map((group) => group.key));
  const rows = groupedRows(groups, expanded);
  const open = [];
  rows.forEach((row, index) => {
    if (row.kind === 'group' && row.expanded && row.group.spoolCount > 1) {
      open.push({ key: row.group.key, row: index, members: row.group.spoolCount });
    }
  });

  it('places grouped rows as the whole table does', () => {
    expect(open.map((group) => group.row)).toEqual([0, 5]);
    expect([...windowOffsets(rows.length, open, true, heightOf)]).toEqual([...rowOffsets(rows, (row) => heights[row.kind])]);
  });

  it('places list rows as the whole table does', () => {
    const list = listRows(spools);
    expect([...windowOffsets(list.length, [], false, heightOf)]).toEqual([...rowOffsets(list, (row) => heights[row.kind])]);
  });

  it('keeps members of a group that reach beyond the rows inside them', () => {
    expect([...windowOffsets(3, [{ key: 'k', row: 1, members: 5 }], true, heightOf)]).toEqual([0, 58, 116, 195]);
  });
});

describe('windowRequest', () => {
  it.each([
    // start, end, margin → offset, limit
    [0, 60, 120, 0, 180],
    [50, 70, 120, 0, 190],
    [1000, 1012, 100, 900, 212],
  ])('rows %s..%s with a margin of %s', (start, end, margin, offset, limit) => {
    expect(windowRequest(start, end, margin)).toEqual({ offset, limit });
  });
});

describe('holdsRows', () => {
  const held = { offset: 100, rows: Array(50), total: 160 };
  it.each([
    ['inside', 110, 140, true],
    ['the whole window', 100, 150, true],
    ['above it', 90, 120, false],
    ['below it', 130, 151, false],
    ['nothing held', 0, 10, false, null],
    ['rows beyond the end of the table count as held', 120, 200, true, { offset: 100, rows: Array(60), total: 160 }],
  ])('%s', (_name, start, end, expected, window = held) => {
    expect(holdsRows(window, start, end)).toBe(expected);
  });
});

it('tableRows gives the row objects of the whole table', () => {
  const record = spool(7);
  const [group] = groupSpools([record, spool(8)]);
  expect(
    tableRows([
      { kind: 'group', expanded: true, group },
      { kind: 'spool', member: true, spool: record },
    ]),
  ).toEqual([...groupedRows([group], new Set([group.key])).slice(0, 2)]);
});
