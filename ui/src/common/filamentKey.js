// The key of one filament: maker, material, both colour names, colour code and
// colour joined by "|". The grouped table groups by it and the minimum stock
// is stored under it, so the backend builds the very same text.
export function filamentKey(spool) {
  return [spool.manufacturer, spool.type, spool.color_name_en, spool.color_name_de, spool.color_code ?? '', spool.color].join(
    '|',
  );
}
