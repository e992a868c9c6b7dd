import { describe, expect, it } from 'vitest';
import { costText, durationText, germanNumber, gramsText, parseDecimal } from './numbers.js';

describe('German numbers', () => {
  it.each([
    // value, decimals, text
    [812, 1, '812'],
    [12.5, 1, '12,5'],
    [12.25, 2, '12,25'],
    [12.04, 1, '12'],
    [1234.5, 1, '1.234,5'],
    [1000000, 1, '1.000.000'],
    [-34, 1, '-34'],
    [-0.01, 1, '0'],
    [0, 1, '0'],
    [Number.NaN, 1, '–'],
    [null, 1, '–'],
  ])('%j with %i places → %j', (value, decimals, text) => {
    expect(germanNumber(value, decimals)).toBe(text);
  });

  it.each([
    [812, '812 g'],
    [-12.5, '-12,5 g'],
    [null, '–'],
  ])('grams %j → %j', (grams, text) => {
    expect(gramsText(grams)).toBe(text);
  });

  it.each([
    // an unknown price is a dash, never 0
    [null, '–'],
    [undefined, '–'],
    [0, '0,00 €'],
    [3.4, '3,40 €'],
    [0.125, '0,13 €'],
    [1234.5, '1.234,50 €'],
  ])('cost %j → %j', (cost, text) => {
    expect(costText(cost)).toBe(text);
  });

  it.each([
    [5400, '1 h 30 min'],
    [2700, '45 min'],
    [7200, '2 h'],
    [0, '–'],
    [null, '–'],
  ])('duration %j s → %j', (seconds, text) => {
    expect(durationText(seconds)).toBe(text);
  });

  it.each([
    ['12,5', 12.5],
    [' 12.5 ', 12.5],
    ['812', 812],
    [',5', 0.5],
    ['-3', -3],
    ['1.234,5', null],
    ['12 g', null],
    ['', null],
    ['abc', null],
  ])('reads %j as %j', (text, value) => {
    expect(parseDecimal(text)).toBe(value);
  });
});
