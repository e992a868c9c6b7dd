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

// The text a number field shows for its value: a decimal comma, no thousands
// separators, so that parseDecimal reads it back unchanged; "" for no number.
export function decimalFieldText(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  return String(value).replace('.', ',');
}

// Why a number field's text cannot be saved, or null when it can; empty is
// allowed. places: the decimals the field keeps; min: its smallest value.
export function decimalFieldProblem(text, { places = 2, min = null } = {}) {
  if (String(text ?? '').trim() === '') return null;
  const value = parseDecimal(text);
  if (value === null) return 'Bitte eine Zahl eingeben, z. B. 21,99.';
  if (Number(value.toFixed(places)) !== value) {
    return places === 0 ? 'Bitte eine ganze Zahl eingeben.' : `Höchstens ${places} Nachkommastellen.`;
  }
  if (min !== null && value < min) return `Mindestens ${germanNumber(min, places)}.`;
  return null;
}
