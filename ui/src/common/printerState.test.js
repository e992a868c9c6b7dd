import { describe, expect, it } from 'vitest';
import { jobPercent, jobStatusText, linkKind, linkText, timeLeftText } from './printerState.js';

describe("a printer's live state in words", () => {
  it.each([
    [{ link: 'error', message: 'Zugangscode abgelehnt' }, 'Zugangscode abgelehnt', 'error'],
    [{ link: 'connected', message: null }, 'Verbunden', 'connected'],
    [{ link: 'connecting', message: null }, 'Verbindung wird aufgebaut …', 'connecting'],
    [{ link: 'error', message: null }, 'Verbindungsfehler', 'error'],
    [{ link: 'off', message: null }, 'Nicht verbunden', 'off'],
    [{ link: 'strange', message: null }, 'Nicht verbunden', 'off'],
    [undefined, 'Nicht verbunden', 'off'],
  ])('%j reads %j with a dot for %s', (state, text, kind) => {
    expect(linkText(state)).toBe(text);
    expect(linkKind(state)).toBe(kind);
  });

  it.each([
    [{ progress: 42 }, 42],
    [{ progress: 42.6 }, 43],
    [{ progress: 0 }, 0],
    [{ progress: 130 }, 100],
    [{ progress: -5 }, 0],
    [{ progress: null }, null],
    [{}, null],
  ])('a job at %j is %j percent done', (job, percent) => {
    expect(jobPercent(job)).toBe(percent);
  });

  it.each([
    [{ remaining_s: 5400 }, 'noch 1 h 30 min'],
    [{ remaining_s: 60 }, 'noch 1 min'],
    [{ remaining_s: 0 }, null],
    [{ remaining_s: null }, null],
  ])('a job with %j left says %j', (job, text) => {
    expect(timeLeftText(job)).toBe(text);
  });

  it.each([
    ['running', null],
    ['paused', 'Pausiert'],
    ['preparing', 'Wird vorbereitet'],
    ['something new', null],
  ])('a job %s is said as %j', (status, text) => {
    expect(jobStatusText({ status })).toBe(text);
  });
});
