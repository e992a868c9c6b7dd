import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { foldedSeries, gramsByMaterial, lastWeeks, stackedTops, weekLabel, weeksRange } from './usageWeeks.js';

let savedTz;
beforeAll(() => {
  savedTz = process.env.TZ;
  process.env.TZ = 'Europe/Berlin';
});
afterAll(() => {
  if (savedTz === undefined) delete process.env.TZ;
  else process.env.TZ = savedTz;
});

describe('the usage weeks', () => {
  it.each([
    // today (local time, made once the zone is set), first Monday, current Monday, Sunday ending the range
    ['a Wednesday', [2026, 11, 16, 12], '2026-09-28', '2026-12-14', '2026-12-20'],
    ['a Monday just after midnight', [2026, 11, 14, 0, 5], '2026-09-28', '2026-12-14', '2026-12-20'],
    ['a Sunday late at night', [2026, 11, 20, 23, 55], '2026-09-28', '2026-12-14', '2026-12-20'],
    ['across the turn of the year', [2027, 0, 2], '2026-10-12', '2026-12-28', '2027-01-03'],
    ['across the change to summer time', [2026, 4, 20], '2026-03-02', '2026-05-18', '2026-05-24'],
  ])('on %s', (_name, today, first, current, sunday) => {
    const weeks = lastWeeks(new Date(...today));
    expect(weeks).toHaveLength(12);
    expect([weeks[0], weeks[11]]).toEqual([first, current]);
    // Every step is one week, also over a change of the clocks.
    for (let i = 1; i < weeks.length; i += 1) {
      expect((Date.parse(weeks[i]) - Date.parse(weeks[i - 1])) / 86400000).toBe(7);
    }
    expect(weeksRange(weeks)).toEqual({ from: first, to: sunday });
  });

  it('labels a week by its Monday', () => {
    expect(weekLabel('2026-12-14')).toBe('14.12.');
  });
});

describe('grams by material', () => {
  const weeks = ['2026-11-30', '2026-12-07', '2026-12-14'];

  it('gives one row per material with the most grams first, 0 in weeks without use', () => {
    const rows = gramsByMaterial(
      [
        { bucket_start: '2026-12-07', material: 'PLA', grams: 10 },
        { bucket_start: '2026-12-14', material: 'PETG', grams: 40 },
        { bucket_start: '2026-11-30', material: 'PLA', grams: 5.5 },
        // outside the weeks shown, and no material
        { bucket_start: '2026-11-23', material: 'ABS', grams: 99 },
        { bucket_start: '2026-12-14', material: '', grams: 1 },
      ],
      weeks,
    );
    expect(rows).toEqual([
      { material: 'PETG', grams: [0, 0, 40], total: 40 },
      { material: 'PLA', grams: [5.5, 10, 0], total: 15.5 },
      { material: 'Unbekannt', grams: [0, 0, 1], total: 1 },
    ]);
    expect(stackedTops(rows)).toEqual([
      [0, 0, 40],
      [5.5, 10, 40],
      [5.5, 10, 41],
    ]);
  });

  it('drops materials with no grams and takes a bucket given as a date and time', () => {
    expect(gramsByMaterial([{ bucket_start: '2026-12-14T00:00', material: 'PLA', grams: 0 }], weeks)).toEqual([]);
    expect(gramsByMaterial([{ bucket_start: '2026-12-14T00:00', material: 'PLA', grams: 3 }], weeks)[0].grams).toEqual([0, 0, 3]);
  });
});

describe('the series the chart draws', () => {
  // Materials with their grams over two weeks, the largest first, as gramsByMaterial gives them.
  const rowsOf = (count) =>
    Array.from({ length: count }, (_, i) => ({ material: `M${i + 1}`, grams: [count - i, 0.5], total: count - i + 0.5 }));

  it.each([
    // materials, series drawn
    [1, ['M1']],
    [7, ['M1', 'M2', 'M3', 'M4', 'M5', 'M6', 'M7']],
    [8, ['M1', 'M2', 'M3', 'M4', 'M5', 'M6', 'Sonstige']],
    [12, ['M1', 'M2', 'M3', 'M4', 'M5', 'M6', 'Sonstige']],
  ])('of %d materials are %j', (count, names) => {
    expect(foldedSeries(rowsOf(count)).map((row) => row.material)).toEqual(names);
  });

  it('gives "Sonstige" the sum of the smaller materials in each week, and keeps the larger ones as they were', () => {
    const rows = rowsOf(9);
    const series = foldedSeries(rows);
    // M7, M8 and M9: 3 + 2 + 1 in the first week, three halves in the second.
    expect(series.at(-1)).toEqual({ material: 'Sonstige', grams: [6, 1.5], total: 7.5 });
    expect(series.slice(0, 6)).toEqual(rows.slice(0, 6));
    // Every gram is still in the bars.
    const sum = (list) => list.reduce((all, row) => all + row.total, 0);
    expect(sum(series)).toBe(sum(rows));
  });
});
