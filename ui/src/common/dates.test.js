import { describe, expect, it } from 'vitest';
import {
  germanDate, germanDateTime, germanLocalTime, localDateString, localDateTimeString, parseGermanDate, parseTimeOfDay,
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
