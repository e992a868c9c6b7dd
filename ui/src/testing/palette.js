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

export function paletteOf(appearance) {
  const text = readFileSync(SHEET, 'utf8');
  const light = /:root\s*{([^}]*)}/.exec(text);
  if (appearance === 'light') return declarations(light[1]);
  const dark = /@media\s*\(prefers-color-scheme:\s*dark\)\s*{\s*:root\s*{([^}]*)}/.exec(text);
  return { ...declarations(light[1]), ...declarations(dark[1]) };
}
