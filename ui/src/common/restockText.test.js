import { describe, expect, it } from 'vitest';
import { restockLine, restockText } from './restockText.js';

const entry = (fields) => ({
  key: 'k',
  manufacturer: 'Bambu Lab',
  material: 'PLA',
  color_name_en: 'Red',
  color_name_de: 'Rot',
  color: '#ff0000',
  stock: 1,
  min: 4,
  to_buy: 3,
  last_price: 24.9,
  ...fields,
});

describe('restockLine', () => {
  it.each([
    ['with price and both names', {}, '3 × Bambu Lab PLA Red / Rot (Bestand 1, Minimum 4, zuletzt 24,90 €)'],
    ['without a price', { last_price: null }, '3 × Bambu Lab PLA Red / Rot (Bestand 1, Minimum 4)'],
    ['one name when both are the same', { color_name_de: 'Red' }, '3 × Bambu Lab PLA Red (Bestand 1, Minimum 4, zuletzt 24,90 €)'],
    ['a price of 0 is still a price', { last_price: 0 }, '3 × Bambu Lab PLA Red / Rot (Bestand 1, Minimum 4, zuletzt 0,00 €)'],
  ])('%s', (_name, fields, expected) => {
    expect(restockLine(entry(fields))).toBe(expected);
  });
});

it('restockText puts one filament on each line, in the list order', () => {
  expect(restockText([entry({ to_buy: 1, material: 'PETG' }), entry({ to_buy: 2 })]).split('\n')).toEqual([
    '1 × Bambu Lab PETG Red / Rot (Bestand 1, Minimum 4, zuletzt 24,90 €)',
    '2 × Bambu Lab PLA Red / Rot (Bestand 1, Minimum 4, zuletzt 24,90 €)',
  ]);
});
