import { describe, expect, it } from 'vitest';
import {
  germanDate, germanDateTime, germanDateTimeSeconds, germanLocalTime, localDateString, localDateTimeString, maskGermanDate, monthWeeks,
  parseGermanDate, parseTimeOfDay, positionAfterDigits,
} from './dates.js';

describe('dates', () => {
  it('writes the local calendar day and minute', () => {
    const at = new Date(2026, 0, 5, 7, 3);
    expect(localDateString(at)).toBe('2026-01-05');
    expect(localDateTimeString(at)).toBe('2026-01-05T07:03');
  });

  it.each([
    ['2026-12-15', '15.12.2026', '15.12.2026'],
    ['2026-12-15T14:30', '15.12.2026', '15.12.2026, 14:30'],
    ['gestern', 'gestern', 'gestern'],
    ['', '', ''],
  ])('shows %j as a German date', (iso, date, dateTime) => {
    expect(germanDate(iso)).toBe(date);
    expect(germanDateTime(iso)).toBe(dateTime);
  });

  it.each([
    ['2025-03-07T14:15:02', '07.03.2025, 14:15:02'],
    ['2025-03-07T14:15', '07.03.2025, 14:15'],
    ['2025-03-07', '07.03.2025'],
    [null, ''],
  ])('shows %j to the second where it has seconds: %j', (iso, text) => {
    expect(germanDateTimeSeconds(iso)).toBe(text);
  });

  it('shows a UTC instant in local time', () => {
    const instant = new Date(2026, 11, 15, 14, 30).toISOString();
    expect(germanLocalTime(instant)).toBe('15.12.2026, 14:30');
    expect(germanLocalTime('kaputt')).toBe('kaputt');
  });

  it.each([
    ['15.12.2026', '2026-12-15'],
    [' 1.2.2026 ', '2026-02-01'],
    ['29.02.2028', '2028-02-29'],
    ['29.02.2026', null],
    ['31.04.2026', null],
    ['2026-12-15', null],
    ['', null],
  ])('reads %j', (text, iso) => {
    expect(parseGermanDate(text)).toBe(iso);
  });

  it.each([
    ['15122026', '15.12.2026'],
    ['15.12.2026', '15.12.2026'],
    ['1.2.2026', '1.2.2026'],
    ['15', '15'],
    ['151', '15.1'],
    ['15.', '15.'],
    ['15.12', '15.12'],
    ['15..12', '15.12'],
    ['.15', '15'],
    ['15/12-2026', '15.12.2026'],
    ['ab15c12d2026', '15.12.2026'],
    ['1512202699', '15.12.2026'],
    ['15.12.20261', '15.12.2026'],
    ['', ''],
  ])('masks %j as %j', (typed, shown) => {
    expect(maskGermanDate(typed)).toBe(shown);
  });

  it.each([
    ['15.12.2026', 0, 0],
    ['15.12.2026', 2, 2],
    ['15.12.2026', 3, 4],
    ['15.12.2026', 8, 10],
    ['15.1', 9, 4],
  ])('puts the caret of %j after digit %i at %i', (masked, digits, position) => {
    expect(positionAfterDigits(masked, digits)).toBe(position);
  });

  it('lays out a month from Monday to Sunday', () => {
    // December 2026 begins on a Tuesday and ends on a Thursday.
    const weeks = monthWeeks(2026, 11);
    expect(weeks).toHaveLength(5);
    expect(weeks[0]).toEqual([null, '2026-12-01', '2026-12-02', '2026-12-03', '2026-12-04', '2026-12-05', '2026-12-06']);
    expect(weeks[2][1]).toBe('2026-12-15');
    expect(weeks[4]).toEqual(['2026-12-28', '2026-12-29', '2026-12-30', '2026-12-31', null, null, null]);
    // February 2027 begins on a Monday and fills four weeks exactly.
    expect(monthWeeks(2027, 1).map((week) => week.length)).toEqual([7, 7, 7, 7]);
    expect(monthWeeks(2027, 1)[0][0]).toBe('2027-02-01');
    expect(monthWeeks(2028, 1).flat().filter(Boolean)).toHaveLength(29);
  });

  it.each([
    ['14:30', '14:30'],
    [' 9:05 ', '09:05'],
    ['00:00', '00:00'],
    ['23:59', '23:59'],
    ['24:00', null],
    ['12:60', null],
    ['1430', null],
    ['14.30', null],
    ['', null],
  ])('reads the time %j', (text, time) => {
    expect(parseTimeOfDay(text)).toBe(time);
  });
});
