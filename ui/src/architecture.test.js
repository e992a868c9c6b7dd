// The page's folders and the arrows between them (see docs/architecture.md):
// only api/ talks to the bridge, shared pieces in common/ know no feature, and
// a feature reaches another feature only where the table below allows it.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const SRC = dirname(fileURLToPath(import.meta.url));

// Feature folders that use another feature; every other feature uses only api/ and common/.
const FEATURE_NEIGHBOURS = {
  material: ['editor', 'settings'],
  editor: ['templates'],
  phone: ['editor', 'material'],
  printers: ['settings'],
};

function sourceFiles(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.jsx?$/.test(entry.name) && !/\.test\.jsx?$/.test(entry.name) ? [path] : [];
  });
}

const IMPORT = /(?:^|\n)\s*(?:import|export)\b[^'"]*?from\s*['"]([^'"]+)['"]|(?:^|\n)\s*import\s*['"]([^'"]+)['"]|\bimport\(\s*['"]([^'"]+)['"]\s*\)/g;

// The files of src/ a module imports, as paths relative to src/ ('../style.css' for the sheet beside it).
function importsOf(file) {
  const text = readFileSync(join(SRC, file), 'utf8');
  return [...text.matchAll(IMPORT)]
    .map((match) => match[1] ?? match[2] ?? match[3])
    .filter((target) => target.startsWith('.'))
    .map((target) => relative(SRC, resolve(SRC, dirname(file), target)));
}

// The folder a path belongs to; a file straight in src/ (or outside it) is its own.
function areaOf(path) {
  return path.includes('/') && !path.startsWith('..') ? path.split('/')[0] : path;
}

function allowed(from, to) {
  if (from === to) return true;
  if (to === 'bridge.js') return from === 'api' || from === 'testing';
  if (from === 'api' || from === 'common' || from === 'testing') return false;
  // The frame puts the pages together.
  if (from === 'frame') return true;
  if (to === 'api' || to === 'common') return true;
  return (FEATURE_NEIGHBOURS[from] ?? []).includes(to);
}

const modules = sourceFiles(SRC).map((path) => relative(SRC, path));
const arrows = modules.flatMap((file) => importsOf(file).map((target) => ({ file, target })));

describe('the page layout', () => {
  it('reads the imports it checks', () => {
    expect(importsOf('api/spools.js')).toEqual(['bridge.js']);
    expect(importsOf('frame/main.jsx')).toEqual(['../style.css', 'common/inputPolicy.js', 'api/network.js', 'phone/PhoneApp.jsx', 'frame/AppShell.jsx']);
    expect(importsOf('api/files.js')).toEqual(['bridge.js']);
    expect(arrows.length).toBeGreaterThan(40);
  });

  it('keeps the arrows: only api/ calls the bridge, common/ knows no feature, features as allowed', () => {
    const wrong = arrows.filter(({ file, target }) => !allowed(areaOf(file), areaOf(target)));
    expect(wrong).toEqual([]);
  });

  it.each([
    // importing folder, imported folder, allowed
    ['material', 'bridge.js', false],
    ['frame', 'bridge.js', false],
    ['api', 'bridge.js', true],
    ['testing', 'bridge.js', true],
    ['common', 'api', false],
    ['common', 'editor', false],
    ['templates', 'editor', false],
    ['dashboard', 'material', false],
    ['material', 'frame', false],
    ['material', 'editor', true],
    ['editor', 'templates', true],
    ['dashboard', 'api', true],
    ['frame', 'material', true],
  ])('%s may import %s: %s', (from, to, expected) => {
    expect(allowed(from, to)).toBe(expected);
  });
});
