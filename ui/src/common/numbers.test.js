import { describe, expect, it } from 'vitest';
import { costText, decimalFieldProblem, decimalFieldText, durationText, germanNumber, gramsText, parseDecimal } from './numbers.js';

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

describe('number fields', () => {
  it.each([
    [21.99, '21,99'],
    [1000, '1000'],
    [1.75, '1,75'],
    [0, '0'],
    [Number.NaN, ''],
    [null, ''],
  ])('shows %j as %j, which reads back as the same number', (value, text) => {
    expect(decimalFieldText(value)).toBe(text);
    if (text !== '') expect(parseDecimal(text)).toBe(value);
  });

  it.each([
    // text, places, min, reason
    ['21,99', 2, null, null],
    ['21.99', 2, null, null],
    ['', 2, null, null],
    ['  ', 0, 0, null],
    ['1,005', 2, null, 'Höchstens 2 Nachkommastellen.'],
    ['1000,5', 0, null, 'Bitte eine ganze Zahl eingeben.'],
    ['1000,0', 0, null, null],
    ['abc', 2, null, 'Bitte eine Zahl eingeben, z. B. 21,99.'],
    ['1.234,5', 2, null, 'Bitte eine Zahl eingeben, z. B. 21,99.'],
    ['-1', 0, 0, 'Mindestens 0.'],
    ['0', 0, 0, null],
  ])('%j keeping %i places, at least %j: %j', (text, places, min, reason) => {
    expect(decimalFieldProblem(text, { places, min })).toBe(reason);
  });
});
