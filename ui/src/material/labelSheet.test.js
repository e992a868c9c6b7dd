import { describe, expect, it } from 'vitest';
import { labelCodeText, labelLayout, labelPages, pageRule, qrPath } from './labelSheet.js';
import { scannedSpoolId } from './spoolFilter.js';
import { qrCodePath } from '../common/qrCode.js';

describe('labelPages', () => {
  const spools = Array.from({ length: 50 }, (_, i) => ({ id: i + 1 }));
  it.each([
    ['roll', 3, [1, 1, 1]],
    ['roll', 0, []],
    ['a4', 24, [24]],
    ['a4', 25, [24, 1]],
    ['a4', 50, [24, 24, 2]],
  ])('%s with %i spools: pages of %j', (layoutId, count, sizes) => {
    const pages = labelPages(spools.slice(0, count), labelLayout(layoutId));
    expect(pages.map((page) => page.length)).toEqual(sizes);
    expect(pages.flat().map((s) => s.id)).toEqual(spools.slice(0, count).map((s) => s.id));
  });

  it('asks the print dialog for the paper of the layout', () => {
    expect(pageRule(labelLayout('roll'))).toBe('@page { size: 62mm 29mm; margin: 0; }');
    expect(pageRule(labelLayout('a4'))).toBe('@page { size: A4; margin: 0; }');
  });
});

describe('qrPath', () => {
  it('is a version 1 or 2 code with a quiet zone for short ids, larger for long ones', () => {
    const short = qrPath(7);
    // "trolvin:spool:7" is 15 bytes: version 1 (21 modules) holds 14 at level M, version 2 (25) holds 26.
    expect(short.size).toBe(25 + 8);
    expect(qrPath(123456789012).size).toBeGreaterThanOrEqual(short.size);
    // The three finder patterns start at the quiet zone's corner: module (4,4) is dark.
    expect(short.path.startsWith('M4 4h1v1h-1z')).toBe(true);
  });

  it('differs between spools', () => {
    expect(qrPath(1).path).not.toBe(qrPath(2).path);
  });

  it('carries the phone link while shared', () => {
    expect(qrPath(7, 'https://werkstatt:8442')).toEqual(qrCodePath('https://werkstatt:8442/s/7'));
    expect(qrPath(7, 'https://werkstatt:8442').path).not.toBe(qrPath(7).path);
  });
});

describe('labelCodeText', () => {
  it.each([
    [7, null, 'trolvin:spool:7'],
    [7, 'https://werkstatt:8442', 'https://werkstatt:8442/s/7'],
    [12, 'https://[fd00::5]:9443', 'https://[fd00::5]:9443/s/12'],
  ])('spool %i with origin %s: %s, which the filter reads back', (id, origin, text) => {
    expect(labelCodeText(id, origin)).toBe(text);
    expect(scannedSpoolId(text)).toBe(id);
  });
});
