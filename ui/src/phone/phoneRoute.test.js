import { describe, expect, test } from 'vitest';
import { phoneRoute, spoolPath } from './phoneRoute.js';
import { fillPercent } from './PhoneApp.jsx';

describe("the served page's places", () => {
  test.each([
    ['/', null],
    ['/s/7', 7],
    ['/s/7/', 7],
    ['/s/0', null],
    ['/s/07', null],
    ['/s/7x', null],
    ['/s/', null],
    ['/x/7', null],
  ])('%s opens spool %s', (path, id) => {
    expect(phoneRoute(path).spoolId).toBe(id);
  });

  test("a spool's path opens that spool", () => {
    expect(phoneRoute(spoolPath(42)).spoolId).toBe(42);
  });

  test.each([
    [{ weight_total: 1000, weight_remaining: 250 }, 25],
    [{ weight_total: 1000, weight_remaining: 1200 }, 100],
    [{ weight_total: 1000, weight_remaining: -5 }, 0],
    [{ weight_total: 0, weight_remaining: 5 }, null],
    [{ weight_total: null, weight_remaining: 5 }, null],
  ])('the fill level of %o is %s %%', (spool, percent) => {
    expect(fillPercent(spool)).toBe(percent);
  });
});
