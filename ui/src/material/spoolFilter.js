// The material page's filter: every word typed must occur in a spool's label,
// maker, material, colour names, colour code, location or id, ignoring case
// and accents ("grun" finds "Grün").

const COMBINING_MARKS = /\p{M}/gu;
const SCANNED_LABEL = /^\s*trolvin:spool:(\d+)\s*$/i;
// A label printed while the inventory was shared carries the phone's link.
const SCANNED_LINK = /^\s*https:\/\/[^\s/]+\/s\/(\d+)\/?\s*$/i;

export function normaliseText(text) {
  return String(text ?? '')
    .normalize('NFD')
    .replace(COMBINING_MARKS, '')
    .toLowerCase();
}

export function filterWords(query) {
  return normaliseText(query).split(/\s+/).filter((word) => word !== '');
}

// Worked out once per load: a keystroke then only searches these texts.
export function searchText(spool) {
  return normaliseText(
    [
      spool.name_en,
      spool.manufacturer,
      spool.type,
      spool.color_name_en,
      spool.color_name_de,
      spool.color_code,
      spool.location,
      spool.id,
    ]
      .filter((part) => part !== null && part !== undefined)
      .join('\n'),
  );
}

export function searchTexts(spools) {
  const texts = new Map();
  for (const spool of spools) texts.set(spool, searchText(spool));
  return texts;
}

// The spools whose text holds every word, in the given order; all of them for no words.
export function filterSpools(spools, texts, query) {
  const words = filterWords(query);
  if (words.length === 0) return spools;
  return spools.filter((spool) => {
    const text = texts.get(spool) ?? searchText(spool);
    return words.every((word) => text.includes(word));
  });
}

// The spools kept in exactly this place, in the given order; all of them for
// no place ('').
export function filterByPlace(spools, place) {
  if (!place) return spools;
  return spools.filter((spool) => spool.location === place);
}

// The spool id of a scanned label ("trolvin:spool:<id>", or the shared
// inventory's "https://HOST:PORT/s/<id>"), or null.
export function scannedSpoolId(query) {
  const text = String(query ?? '');
  const match = SCANNED_LABEL.exec(text) ?? SCANNED_LINK.exec(text);
  return match ? Number(match[1]) : null;
}

export function labelQrText(id) {
  return `trolvin:spool:${id}`;
}

export function filterCountText(shown, total) {
  return `${shown} von ${total} Spulen`;
}
