import { describe, expect, it } from 'vitest';
import { materialFamily, mismatchText, remainText, reportedColour, slotMismatch } from './slotMatch.js';
import { spoolRecord } from '../testing/spoolFixtures.js';

describe('what a printer reports in a slot', () => {
  it.each([
    ['FF0000FF', '#ff0000'],
    ['00AE42FF', '#00ae42'],
    ['#00ae42', '#00ae42'],
    ['00AE42', '#00ae42'],
    ['', null],
    [null, null],
    ['rot', null],
    ['FF0000F', null],
  ])('the colour %j reads as %j', (text, colour) => {
    expect(reportedColour(text)).toBe(colour);
  });

  it.each([
    ['PLA', 'PLA'],
    ['pla basic', 'PLA'],
    ['  PETG HF ', 'PETG'],
    ['PLA-CF', 'PLA-CF'],
    ['', ''],
    [null, ''],
  ])('the material %j belongs to the family %j', (text, family) => {
    expect(materialFamily(text)).toBe(family);
  });

  it.each([
    [80, '80 %'],
    [0, '0 %'],
    [100, '100 %'],
    [-1, null],
    [101, null],
    [null, null],
  ])('%j left reads %j', (percent, text) => {
    expect(remainText(percent)).toBe(text);
  });
});

describe('a slot whose spool and report disagree', () => {
  const black = spoolRecord(1, { type: 'PLA Basic', color: '#000000' });
  const galaxy = spoolRecord(2, { type: 'PLA', color: '#ff0000', colors: ['#ff0000', '#0000ff'] });
  const unknown = spoolRecord(3, { type: '', color: '' });

  it.each([
    ['the same material and colour', black, { material: 'PLA', color: '000000FF' }, false, false],
    ['a colour a little off, as typed by eye', black, { material: 'PLA', color: '101010FF' }, false, false],
    ['another colour', black, { material: 'PLA', color: 'FFFFFFFF' }, false, true],
    ['another material', black, { material: 'PETG', color: '000000FF' }, true, false],
    ['both other', black, { material: 'ABS', color: 'FF0000FF' }, true, true],
    ['a material in other case and words', black, { material: 'pla matte', color: '000000FF' }, false, false],
    ['any colour of a multi-colour spool', galaxy, { material: 'PLA', color: '0000FFFF' }, false, false],
    ['none of the colours of a multi-colour spool', galaxy, { material: 'PLA', color: '00FF00FF' }, false, true],
    ['nothing reported about colour or material', black, { material: '', color: '' }, false, false],
    ['a spool without material or colour', unknown, { material: 'PLA', color: 'FFFFFFFF' }, false, false],
  ])('%s', (_, spool, reported, material, colour) => {
    expect(slotMismatch(spool, reported)).toEqual({ material, colour });
  });

  it.each([
    ['no spool loaded', null, { material: 'PLA', color: 'FFFFFFFF' }],
    ['nothing reported', black, null],
  ])('is no disagreement with %s', (_, spool, reported) => {
    expect(slotMismatch(spool, reported)).toEqual({ material: false, colour: false });
  });

  it.each([
    [{ material: true, colour: true }, 'Anderes Material und andere Farbe als die Spule'],
    [{ material: true, colour: false }, 'Anderes Material als die Spule'],
    [{ material: false, colour: true }, 'Andere Farbe als die Spule'],
    [{ material: false, colour: false }, null],
  ])('%j is said as %j', (mismatch, text) => {
    expect(mismatchText(mismatch)).toBe(text);
  });
});
