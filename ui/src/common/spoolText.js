// How the new pages name a spool: its label, or what it is when it has none.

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

// The texts a spool is found by: label, maker, material and colour names.
export function spoolMatches(spool, query) {
  const words = query.trim().toLowerCase().split(/\s+/).filter(Boolean);
  if (words.length === 0) return true;
  const haystack = [spool.name_en, spool.name_de, spool.manufacturer, spool.type, spool.color_name_en, spool.color_name_de, spool.color_code]
    .filter(Boolean)
    .join(' ')
    .toLowerCase();
  return words.every((word) => haystack.includes(word));
}
