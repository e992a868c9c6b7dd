// The restock list as words: one line per filament, as the material page's
// panel shows it, the dashboard names it and the clipboard receives it.

function priceText(price) {
  return `${price.toFixed(2).replace('.', ',')} €`;
}

export function filamentName(entry) {
  const colour = entry.color_name_de && entry.color_name_de !== entry.color_name_en
    ? `${entry.color_name_en} / ${entry.color_name_de}`
    : entry.color_name_en;
  return [entry.manufacturer, entry.material, colour].filter((part) => part).join(' ');
}

export function restockLine(entry) {
  const details = [`Bestand ${entry.stock}`, `Minimum ${entry.min}`];
  if (typeof entry.last_price === 'number') details.push(`zuletzt ${priceText(entry.last_price)}`);
  return `${entry.to_buy} × ${filamentName(entry)} (${details.join(', ')})`;
}

export function restockText(entries) {
  return entries.map(restockLine).join('\n');
}
