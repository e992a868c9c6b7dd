import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { spoolRecord as spool } from '../testing/spoolFixtures.js';
import { filterCountText, filterSpools, filterWords, normaliseText, scannedSpoolId, searchTexts } from './spoolFilter.js';

// The cases the backend's filter answers too (spool_filter_text_test.cpp): a
// long inventory is filtered there, and must find the same spools.
const shared = JSON.parse(readFileSync(resolve(import.meta.dirname ?? '.', '../../../tests/fixtures/spool_filter_cases.json'), 'utf8'));

const shelf = [
  spool(1, { name_en: 'Rolle Grün', color_name_en: 'Green', color_name_de: 'Grün', location: 'Regal 1' }),
  spool(2, { manufacturer: 'Prusament', type: 'PETG', color_name_en: 'Galaxy Black', color_code: 'GB-12', location: 'Keller' }),
  spool(3, { manufacturer: 'Extrudr', color_name_de: 'Weiß', color_name_en: 'White', location: 'Büro' }),
  spool(42, { name_en: 'Ersatz', location: 'Schrank' }),
];

function ids(query) {
  return filterSpools(shelf, searchTexts(shelf), query).map((s) => s.id);
}

describe('normaliseText', () => {
  it.each([
    ['Grün', 'grun'],
    ['WEISS', 'weiss'],
    ['Crème Brûlée', 'creme brulee'],
    ['Ångström', 'angstrom'],
    ['Ñandú', 'nandu'],
    [null, ''],
  ])('%s → %s', (text, expected) => {
    expect(normaliseText(text)).toBe(expected);
  });
});

describe('filterSpools', () => {
  it.each([
    ['accents and case ignored', 'GRUN', [1]],
    ['the German colour name', 'weiß', [3]],
    ['the English colour name', 'galaxy', [2]],
    ['the colour code', 'gb-12', [2]],
    ['the maker', 'prusa', [2]],
    ['the material', 'petg', [2]],
    ['the location with an umlaut typed plainly', 'buro', [3]],
    ['the label', 'ersatz', [42]],
    ['the spool id', '42', [42]],
    ['every word must match, in any field', 'bambu regal', [1]],
    ['a word that matches nothing empties the list', 'bambu keller', []],
    ['blanks only keep everything', '   ', [1, 2, 3, 42]],
  ])('%s: %s', (_name, query, expected) => {
    expect(ids(query)).toEqual(expected);
  });

  it('keeps the given order', () => {
    const reversed = [...shelf].reverse();
    expect(filterSpools(reversed, searchTexts(reversed), 'a').map((s) => s.id)).toEqual([42, 3, 2, 1]);
  });
});

describe('scannedSpoolId', () => {
  it.each([
    ['trolvin:spool:17', 17],
    ['  TROLVIN:SPOOL:5 ', 5],
    ['trolvin:spool:', null],
    ['trolvin:spool:5x', null],
    ['spool:5', null],
    ['5', null],
    ['https://werkstatt:8442/s/23', 23],
    [' https://192.168.1.20:9443/s/4/ ', 4],
    ['https://werkstatt:8442/s/', null],
    ['https://werkstatt:8442/x/4', null],
    ['http://werkstatt:8442/s/4', null],
    ['https://werkstatt:8442/s/4?x=1', null],
  ])('%s → %s', (query, expected) => {
    expect(scannedSpoolId(query)).toBe(expected);
  });
});

it('counts shown of all spools', () => {
  expect(filterCountText(12, 340)).toBe('12 von 340 Spulen');
});

describe('the cases shared with the backend', () => {
  it.each(shared.normalise)('normaliseText(%j) is %j', (text, expected) => {
    expect(normaliseText(text)).toBe(expected);
  });

  it.each(shared.words)('filterWords(%j) is %j', (query, expected) => {
    expect(filterWords(query)).toEqual(expected);
  });

  // A group's places leave out the blank ones, by trim().
  it.each(shared.blank)('%j is blank: %s', (text, expected) => {
    expect(text.trim() === '').toBe(expected);
  });

  it.each(shared.search)('$query in $spool.name_en / $spool.location: $found', ({ spool: record, query, found }) => {
    expect(filterSpools([record], searchTexts([record]), query)).toHaveLength(found ? 1 : 0);
  });
});
