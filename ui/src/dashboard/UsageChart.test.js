import { afterEach, describe, expect, it } from 'vitest';
import { withLanguageTag } from './UsageChart.jsx';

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
