import { afterEach, describe, expect, it } from 'vitest';
import { chartSetup, withLanguageTag } from './UsageChart.jsx';

afterEach(() => {
  delete navigator.language;
});

describe('loading the chart library', () => {
  it.each([
    // the web view's language, the one seen while loading
    ['C', 'de-DE'],
    ['', 'de-DE'],
    ['de-DE', 'de-DE'],
    ['en-US', 'en-US'],
  ])('under the language %j the library sees %j, and the language is back afterwards', async (language, seen) => {
    Object.defineProperty(navigator, 'language', { value: language, configurable: true });
    const loaded = await withLanguageTag(async () => {
      // What the library does when it is evaluated.
      new Intl.NumberFormat(navigator.language);
      return navigator.language;
    });
    expect(loaded).toBe(seen);
    expect(navigator.language).toBe(language);
  });

  it('gives the language back when loading fails', async () => {
    Object.defineProperty(navigator, 'language', { value: 'C', configurable: true });
    await expect(withLanguageTag(async () => {
      throw new Error('kaputt');
    })).rejects.toThrow('kaputt');
    expect(navigator.language).toBe('C');
  });
});

describe('the chart setup', () => {
  const fakeUplot = { paths: { bars: (options) => ({ bars: options }) } };
  const weeks = ['2026-11-30', '2026-12-07', '2026-12-14'];
  const rows = ['PLA', 'PETG', 'ABS'].map((material, i) => ({ material, grams: [i, 0, 10 - i], total: 10 }));

  it('gives each material a palette colour in the order of its grams, again from the first when they run out', () => {
    const { options } = chartSetup(fakeUplot, weeks, rows, { width: 600, textColour: 'grey', gridColour: 'silver', materialColours: ['blue', 'orange'] });
    // Drawn top down: ABS, PETG, PLA.
    expect(options.series.slice(1).map((series) => [series.label, series.fill, series.stroke])).toEqual([
      ['ABS', 'blue', 'blue'],
      ['PETG', 'orange', 'orange'],
      ['PLA', 'blue', 'blue'],
    ]);
    expect(options.axes.map((axis) => axis.stroke)).toEqual(['grey', 'grey']);
    expect(options.axes[0].values(null, [0, 1, 2])).toEqual(['30.11.', '07.12.', '14.12.']);
    expect(options.axes[1].values(null, [0, 500, 1500])).toEqual(['0 g', '500 g', '1.500 g']);
  });

  it("shows the hovered week's grams of each material in German, and a dash with no week", () => {
    const shown = [{ material: 'PLA', grams: [12.5, 1234.5, 0], total: 1247 }];
    const { options } = chartSetup(fakeUplot, weeks, shown, { width: 600, textColour: 'grey', gridColour: 'silver', materialColours: ['blue'] });
    const [week, pla] = options.series;
    expect([0, 1, 2, null].map((i) => pla.value(null, 99, 1, i))).toEqual(['12,5 g', '1.234,5 g', '0 g', '–']);
    expect([1, null].map((i) => week.value(null, i))).toEqual(['ab 07.12.', '–']);
  });
});
