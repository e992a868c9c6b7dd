// What a stored colour text means when a swatch draws it, and whether the
// swatch needs a ring to stand out from the surface it sits on. The stored
// text is never changed: the catalogue ships some colours without "#".

const HEX_COLOUR = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i;

// The surfaces swatches sit on (rows, cards, the picker): the palette's
// --bg-content of each appearance in style.css.
export const SWATCH_SURFACES = { light: '#ffffff', dark: '#1f2937' };

// Below this contrast with its surface a swatch gets a ring: the contrast
// asked of non-text elements that must be seen.
export const MIN_SWATCH_CONTRAST = 3;

// "00AE42" and " #00ae42 " → "#00AE42" / "#00ae42"; "#abc" stays; any other
// text (a colour name, a typo) is handed to the stylesheet as it is.
export function cssColour(text) {
  const trimmed = String(text ?? '').trim();
  const match = HEX_COLOUR.exec(trimmed);
  return match ? `#${match[1]}` : trimmed;
}

// [red, green, blue] in 0..255 for a hexadecimal colour, with or without "#";
// null for any other text.
export function colourChannels(text) {
  const match = HEX_COLOUR.exec(String(text ?? '').trim());
  if (!match) return null;
  const digits = match[1].length === 3 ? [...match[1]].map((d) => d + d).join('') : match[1];
  return [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16));
}

// "#rrggbb" in lower case for a hexadecimal colour (what a colour input
// takes); null for any other text.
export function hexColour(text) {
  const channels = colourChannels(text);
  return channels ? `#${channels.map((c) => c.toString(16).padStart(2, '0')).join('')}` : null;
}

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
export function relativeLuminance([red, green, blue]) {
  const linear = (channel) => {
    const c = channel / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

// Contrast ratio of two colour texts, 1 to 21; null when either is unreadable.
export function contrastRatio(a, b) {
  const first = colourChannels(a);
  const second = colourChannels(b);
  if (!first || !second) return null;
  const [light, dark] = [relativeLuminance(first), relativeLuminance(second)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// A swatch of these colours needs a ring on this surface when any of them is
// too close to it. A text that is no readable colour may draw as nothing at
// all, so it gets the ring too.
export function needsRing(colours, surface) {
  return colours.some((colour) => {
    const ratio = contrastRatio(colour, surface);
    return ratio === null || ratio < MIN_SWATCH_CONTRAST;
  });
}

// The classes that ring a swatch in the light and in the dark appearance;
// style.css shows the one of the current appearance.
export function swatchRingClass(colours) {
  return Object.entries(SWATCH_SURFACES)
    .filter(([, surface]) => needsRing(colours, surface))
    .map(([appearance]) => `swatch-ring-${appearance}`)
    .join(' ');
}
