// Numbers as the new pages show them, written by the page itself in German
// form (comma for decimals, dot between thousands) rather than by the web
// view's locale.

// 1234.5 → "1.234,5"; at most `decimals` places, trailing zeros dropped.
export function germanNumber(value, decimals = 1) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '–';
  const fixed = Math.abs(value).toFixed(decimals);
  let [whole, fraction = ''] = fixed.split('.');
  fraction = fraction.replace(/0+$/, '');
  whole = whole.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  const sign = value < 0 && Number(fixed) !== 0 ? '-' : '';
  return `${sign}${whole}${fraction ? `,${fraction}` : ''}`;
}

// "812 g"; "–" when there is no number.
export function gramsText(grams) {
  const number = germanNumber(grams);
  return number === '–' ? number : `${number} g`;
}

// "3,40 €"; an unknown cost (null) is "–", never 0.
export function costText(cost) {
  if (typeof cost !== 'number' || !Number.isFinite(cost)) return '–';
  const text = germanNumber(cost, 2);
  const [whole, fraction = ''] = text.split(',');
  return `${whole},${fraction.padEnd(2, '0')} €`;
}

// 5400 → "1 h 30 min", 2700 → "45 min"; "–" when unknown.
export function durationText(seconds) {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds <= 0) return '–';
  const minutes = Math.round(seconds / 60);
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  if (hours === 0) return `${rest} min`;
  return rest === 0 ? `${hours} h` : `${hours} h ${rest} min`;
}

// What a user types for a number, with a comma or a point for decimals
// ("12,5", "12.5"); null when it is no number. No thousands separators.
export function parseDecimal(text) {
  const cleaned = String(text ?? '').trim().replace(',', '.');
  if (!/^-?(\d+(\.\d*)?|\.\d+)$/.test(cleaned)) return null;
  return Number(cleaned);
}
