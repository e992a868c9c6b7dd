// How the new pages name a spool: its label, or what it is when it has none.
import { gramsText } from './numbers.js';

export function colourName(spool) {
  return spool.color_name_de || spool.color_name_en || '';
}

export function spoolTitle(spool) {
  if (spool.name_en) return spool.name_en;
  return [spool.manufacturer, spool.type, colourName(spool)].filter(Boolean).join(' ') || `Spule ${spool.id}`;
}

// "Bambu Lab · PLA · Schwarz"
export function spoolDescription(spool) {
  return [spool.manufacturer, spool.type, colourName(spool)].filter(Boolean).join(' · ');
}

// Where the spool is kept, "" when nobody said.
export function spoolPlace(spool) {
  return (spool.location ?? '').trim();
}

// What tells a spool from its look-alikes beside its title: maker, material
// and colour, its place, the printer slot it is loaded in (see spoolSlots.js)
// and the grams left ("… · Regal 2 · X1C · AMS 1 · Slot 2 · Rest 812 g").
export function spoolIdentity(spool, slot = '') {
  return [spoolDescription(spool), spoolPlace(spool), slot, `Rest ${gramsText(spool.weight_remaining)}`].filter(Boolean).join(' · ');
}

// The texts a spool is found by: label, maker, material, colour names and place.
export function spoolMatches(spool, query) {
  const words = query.trim().toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return true;
  const haystack = [spool.name_en, spool.name_de, spool.manufacturer, spool.type, spool.color_name_en, spool.color_name_de, spool.color_code, spool.location]
    .filter(Boolean)
    .join(' ')
    .toLowerCase();
  return words.every((word) => haystack.includes(word));
}
