import { describe, expect, it } from 'vitest';
import { spoolIdentity, spoolMatches } from './spoolText.js';
import { spoolRecord } from '../testing/spoolFixtures.js';

describe('telling look-alike spools apart', () => {
  it.each([
    [{ location: 'Regal 2', weight_remaining: 812 }, 'Bambu Lab · PLA · Schwarz · Regal 2 · Rest 812 g'],
    [{ location: '  ', weight_remaining: 12.5 }, 'Bambu Lab · PLA · Schwarz · Rest 12,5 g'],
    [{ location: null, weight_remaining: null }, 'Bambu Lab · PLA · Schwarz · Rest –'],
  ])('%j reads %j', (fields, text) => {
    expect(spoolIdentity(spoolRecord(1, { color_name_de: 'Schwarz', ...fields }))).toBe(text);
  });

  it.each([
    [{ location: 'Regal 2' }, 'X1C · AMS 1 · Slot 2', 'Bambu Lab · PLA · Schwarz · Regal 2 · X1C · AMS 1 · Slot 2 · Rest 500 g'],
    [{ location: '' }, 'X1C · Extern', 'Bambu Lab · PLA · Schwarz · X1C · Extern · Rest 500 g'],
    [{ location: 'Regal 2' }, undefined, 'Bambu Lab · PLA · Schwarz · Regal 2 · Rest 500 g'],
  ])('%j loaded in %j reads %j', (fields, slot, text) => {
    expect(spoolIdentity(spoolRecord(1, { color_name_de: 'Schwarz', ...fields }), slot)).toBe(text);
  });

  it.each([
    ['regal 2', true],
    ['weiß regal', true],
    ['keller', false],
  ])('is found by its place: %j → %s', (query, found) => {
    expect(spoolMatches(spoolRecord(1, { color_name_de: 'Weiß', location: 'Regal 2' }), query)).toBe(found);
  });
});
