// The named colours of style.css: dark values for every light one, text that
// stays readable in both appearances, and stylesheets that draw only with
// the names, so every page follows the appearance the frame follows.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { colourChannels, contrastRatio } from '../common/colours.js';
import { paletteBlocks, paletteOf } from '../testing/palette.js';

const UI = join(dirname(fileURLToPath(import.meta.url)), '../..');

function stylesheets(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return stylesheets(path);
    return entry.name.endsWith('.css') ? [path] : [];
  });
}

describe('the palette', () => {
  const light = paletteOf('light');
  const dark = paletteOf('dark');

  it('gives every named colour a dark value', () => {
    const blocks = paletteBlocks();
    expect(Object.keys(blocks.light).length).toBeGreaterThan(30);
    expect(Object.keys(blocks.dark).sort()).toEqual(Object.keys(blocks.light).sort());
  });

  // foreground, background, the least contrast in either appearance
  it.each([
    ['--text-main', '--bg-content', 7],
    ['--text-main', '--bg-app', 7],
    ['--text-main', '--bg-field', 7],
    ['--text-main', '--bg-subtle', 7],
    ['--text-muted', '--bg-content', 4.5],
    ['--text-faint', '--bg-content', 4.5],
    ['--text-secondary', '--bg-subtle', 4.5],
    ['--text-secondary', '--bg-content', 4.5],
    ['--text-name-de', '--bg-content', 3],
    ['--badge-text', '--badge-bg', 4.5],
    ['--primary-strong', '--primary-soft', 4.5],
    ['--status-text', '--status-bg', 4.5],
    ['--text-sidebar', '--bg-sidebar', 7],
    ['--text-sidebar-active', '--bg-sidebar-active', 7],
    ['--text-on-primary', '--primary', 3],
    ['--stock-spool', '--bg-content', 3],
    ['--stock-refill', '--bg-content', 3],
    ['--danger', '--bg-content', 3],
    ['--danger', '--danger-field-bg', 3],
    ['--swatch-ring', '--bg-content', 3],
    ['--swatch-ring', '--bg-row-member', 3],
    ['--success', '--success-soft', 4.5],
    ['--danger-text', '--danger-soft', 4.5],
    ['--danger-text', '--bg-content', 4.5],
    ['--danger-text', '--danger-field-bg', 4.5],
    ...[1, 2, 3, 4, 5, 6, 7].map((n) => [`--chart-${n}`, '--bg-content', 3]),
  ])('%s on %s reaches %d:1', (foreground, background, least) => {
    for (const palette of [light, dark]) {
      expect(contrastRatio(palette[foreground], palette[background])).toBeGreaterThanOrEqual(least);
    }
  });

  // Far enough apart in red, green and blue that neighbouring parts of a bar
  // read as different materials.
  it.each(['light', 'dark'])('keeps the chart colours apart from each other in the %s appearance', (appearance) => {
    const palette = paletteOf(appearance);
    const colours = [1, 2, 3, 4, 5, 6, 7].map((n) => colourChannels(palette[`--chart-${n}`]));
    const close = [];
    colours.forEach((a, i) =>
      colours.slice(i + 1).forEach((b, j) => {
        const distance = Math.hypot(...a.map((channel, k) => channel - b[k]));
        if (distance < 70) close.push(`--chart-${i + 1} and --chart-${i + j + 2}: ${Math.round(distance)}`);
      }),
    );
    expect(close).toEqual([]);
  });

  it('is the only place that names a colour in a stylesheet', () => {
    const literal = /#[0-9a-f]{3,8}\b|rgba?\(|hsla?\(/i;
    const offending = [];
    for (const path of [join(UI, 'style.css'), ...stylesheets(join(UI, 'src'))]) {
      // The palette's own blocks are where colours are named.
      const text = readFileSync(path, 'utf8').replace(/:root\s*{[^}]*}/g, '');
      text.split('\n').forEach((line, i) => {
        if (literal.test(line)) offending.push(`${path.slice(UI.length + 1)}:${i + 1}: ${line.trim()}`);
      });
    }
    expect(offending).toEqual([]);
  });
});
