// The named colours style.css defines for each appearance, read from the
// sheet itself: the light ones on :root, the dark ones on :root inside the
// prefers-color-scheme: dark block.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SHEET = join(dirname(fileURLToPath(import.meta.url)), '../../style.css');

function declarations(block) {
  return Object.fromEntries([...block.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

// The two blocks as written: { light, dark } (dark: only what its block sets).
export function paletteBlocks() {
  const text = readFileSync(SHEET, 'utf8');
  const light = /:root\s*{([^}]*)}/.exec(text);
  const dark = /@media\s*\(prefers-color-scheme:\s*dark\)\s*{\s*:root\s*{([^}]*)}/.exec(text);
  return { light: declarations(light[1]), dark: declarations(dark[1]) };
}

// The colours in effect in one appearance.
export function paletteOf(appearance) {
  const { light, dark } = paletteBlocks();
  return appearance === 'light' ? light : { ...light, ...dark };
}
