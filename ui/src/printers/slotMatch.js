// What a printer says is loaded in a slot, beside the spool the inventory has
// there: the texts shown and whether the two disagree.
import { germanNumber } from '../common/numbers.js';
import { colourChannels } from '../common/colours.js';

// Two colours this close in RGB count as the same: a spool's colour entered by
// eye and the colour a tag or the printer's menu gives differ a little.
export const SAME_COLOUR_DISTANCE = 60;

// The printer's colour as "#rrggbb": Bambu reports "RRGGBBAA", the opacity
// dropped here. null when it is no colour.
export function reportedColour(text) {
  const digits = String(text ?? '').trim().replace(/^#/, '');
  const rgb = /^[0-9a-f]{8}$/i.test(digits) ? digits.slice(0, 6) : digits;
  const channels = colourChannels(rgb);
  return channels ? `#${channels.map((c) => c.toString(16).padStart(2, '0')).join('')}` : null;
}

// "PLA Basic", "pla" and "PLA Matte" are one material; "PLA-CF" and "PETG" are others.
export function materialFamily(text) {
  const [first = ''] = String(text ?? '').trim().split(/\s+/);
  return first.toUpperCase();
}

function distance(a, b) {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

function spoolColours(spool) {
  return Array.isArray(spool.colors) && spool.colors.length > 0 ? spool.colors : [spool.color];
}

// {material, colour}: true where the printer reports another material or
// another colour than the spool has. What either side leaves unknown is no
// disagreement; a multi-colour spool agrees when any of its colours does.
export function slotMismatch(spool, reported) {
  const none = { material: false, colour: false };
  if (!spool || !reported) return none;
  const spoolMaterial = materialFamily(spool.type);
  const reportedMaterial = materialFamily(reported.material);
  const material = spoolMaterial !== '' && reportedMaterial !== '' && spoolMaterial !== reportedMaterial;
  const printerColour = colourChannels(reportedColour(reported.color));
  const ownColours = spoolColours(spool).map(colourChannels).filter(Boolean);
  const colour =
    printerColour !== null && ownColours.length > 0 && ownColours.every((own) => distance(own, printerColour) > SAME_COLOUR_DISTANCE);
  return { material, colour };
}

// The words for a mismatch; null when the two agree.
export function mismatchText({ material, colour }) {
  if (material && colour) return 'Anderes Material und andere Farbe als die Spule';
  if (material) return 'Anderes Material als die Spule';
  if (colour) return 'Andere Farbe als die Spule';
  return null;
}

// "80 %"; null when the printer does not know (Bambu sends -1 for a tray without a tag).
export function remainText(percent) {
  if (typeof percent !== 'number' || !Number.isFinite(percent) || percent < 0 || percent > 100) return null;
  return `${germanNumber(percent, 0)} %`;
}
