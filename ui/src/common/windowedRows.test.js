import { describe, expect, it } from 'vitest';
import { DEFAULT_WINDOW_ROWS, rowOffsets, rowsInView, rowWindow } from './windowedRows.js';

// 1000 rows of 50 px; and a mixed list: a 30 px row before every two 50 px rows.
const even = rowOffsets(Array(1000).fill('row'), () => 50);
const mixed = rowOffsets(
  Array.from({ length: 30 }, (_, i) => (i % 3 === 0 ? 'group' : 'member')),
  (kind) => (kind === 'group' ? 30 : 50),
);

describe('rowOffsets', () => {
  it('gives the top of every row and the height of them all', () => {
    expect([...mixed.slice(0, 5)]).toEqual([0, 30, 80, 130, 160]);
    expect(mixed[30]).toBe(10 * 130);
    expect(even[1000]).toBe(50000);
  });
});

describe('rowWindow', () => {
  it.each([
    // name, offsets, view top, view height, overscan, [start, end]
    ['the top of the list', even, 0, 400, 5, [0, 13]],
    ['the list begins below the view top', even, -120, 400, 5, [0, 11]],
    ['the list begins below the view bottom', even, -500, 400, 5, [0, 5]],
    ['a view between row edges', even, 1025, 400, 5, [15, 34]],
    ['a view on row edges', even, 1000, 400, 5, [15, 33]],
    ['the end of the list', even, 49600, 400, 5, [987, 1000]],
    ['scrolled beyond the end', even, 60000, 400, 5, [994, 1000]],
    ['no overscan', even, 1000, 400, 0, [20, 28]],
    ['rows of two heights', mixed, 300, 200, 1, [6, 13]],
  ])('%s', (_name, offsets, viewTop, viewHeight, overscan, [start, end]) => {
    const drawn = rowWindow(offsets, rowsInView(offsets, viewTop, viewHeight), overscan);
    expect([drawn.start, drawn.end]).toEqual([start, end]);
    // The spacers and the drawn rows add up to the full height, so the scrollbar stays true.
    expect(drawn.topSpace).toBe(offsets[start]);
    expect(drawn.topSpace + (offsets[end] - offsets[start]) + drawn.bottomSpace).toBe(offsets[offsets.length - 1]);
    // Every row that touches the view is drawn.
    const count = offsets.length - 1;
    for (let i = 0; i < count; i += 1) {
      const touches = offsets[i + 1] > viewTop && offsets[i] < viewTop + viewHeight;
      if (touches) expect(i >= start && i < end).toBe(true);
    }
  });

  it('draws the first rows without a measured view (no layout)', () => {
    const drawn = rowWindow(even, rowsInView(even, 0, 0));
    expect(drawn).toEqual({ start: 0, end: DEFAULT_WINDOW_ROWS, topSpace: 0, bottomSpace: (1000 - DEFAULT_WINDOW_ROWS) * 50 });
    const short = rowOffsets(['a', 'b'], () => 50);
    expect(rowWindow(short, rowsInView(short, 0, 0))).toEqual({ start: 0, end: 2, topSpace: 0, bottomSpace: 0 });
  });

  it('draws nothing for an empty list', () => {
    const none = rowOffsets([], () => 50);
    expect(rowWindow(none, rowsInView(none, 0, 400))).toEqual({ start: 0, end: 0, topSpace: 0, bottomSpace: 0 });
  });
});
