// Catalogue templates as the picker shows them, and the custom-template
// checks of "Als Vorlage speichern". Pure functions; the views hold the state.

const germanNumber = new Intl.NumberFormat('de-DE', { maximumFractionDigits: 2, useGrouping: true });

export function formatGermanNumber(value) {
  return germanNumber.format(value);
}

function colourPart(template) {
  const en = (template.color_name_en ?? '').trim();
  const de = (template.color_name_de ?? '').trim();
  if (en) return de && de !== en ? `${en} (${de})` : en;
  return de || '—';
}

function weightPart(weight) {
  const grams = Math.floor(weight + 0.5);
  return grams >= 1000 ? `${formatGermanNumber(grams / 1000)} kg` : `${grams} g`;
}

export function templateTitle(template) {
  const parts = [template.manufacturer, colourPart(template), template.material];
  if (Number.isFinite(template.diameter)) parts.push(`Ø${formatGermanNumber(template.diameter)} mm`);
  if (Number.isFinite(template.initial_weight)) parts.push(weightPart(template.initial_weight));
  return parts.filter((part) => part).join(' · ');
}

function includesQuery(text, query) {
  return (text ?? '').toLowerCase().includes(query);
}

export function filterTemplates(templates, searchText) {
  const query = searchText.trim().toLowerCase();
  const customOnly = query.startsWith('eigen') || query === 'meine' || query === 'custom';
  return templates.filter((t) => {
    if (t.deprecated) return false;
    if (customOnly) return !t.is_system;
    return ['manufacturer', 'name', 'color_name_en', 'color_name_de'].some((key) => includesQuery(t[key], query));
  });
}

// Fills the filament fields; label, location, purchase date, spool type and
// id stay as entered.
export function applyTemplate(form, template) {
  return {
    ...form,
    manufacturer: template.manufacturer,
    material: template.material,
    diameter: template.diameter,
    empty_weight: template.empty_weight,
    initial_weight: template.initial_weight,
    color_name_en: template.color_name_en ?? '',
    color_name_de: template.color_name_de ?? '',
    color_code: template.color_code ?? '',
    colors: Array.isArray(template.colors) ? [...template.colors] : [],
    color: template.color ? template.color : form.color,
    price: template.price ? template.price : form.price,
  };
}

export const MISSING_MANUFACTURER = 'Hersteller';
export const MISSING_MATERIAL = 'Material';
export const MISSING_COLOUR_NAME = 'Farbname (Englisch oder Deutsch)';
export const MISSING_DIAMETER = 'Durchmesser (Spezifikationen)';
export const MISSING_INITIAL_WEIGHT = 'Füllgewicht (Spezifikationen)';

function isPositive(value) {
  return Number(value) > 0;
}

export function missingTemplateFields(form) {
  const missing = [];
  if (!form.manufacturer.trim()) missing.push(MISSING_MANUFACTURER);
  if (!form.material.trim()) missing.push(MISSING_MATERIAL);
  if (!form.color_name_en.trim() && !form.color_name_de.trim()) missing.push(MISSING_COLOUR_NAME);
  if (!isPositive(form.diameter)) missing.push(MISSING_DIAMETER);
  if (!isPositive(form.initial_weight)) missing.push(MISSING_INITIAL_WEIGHT);
  return missing;
}

function jsonNumber(value) {
  const n = Number(value);
  return Number.isNaN(n) ? null : n;
}

export function customTemplateFromForm(form) {
  return {
    manufacturer: form.manufacturer,
    name: form.material,
    color_name_en: form.color_name_en,
    color_name_de: form.color_name_de,
    color: form.color,
    material: form.material,
    diameter: jsonNumber(form.diameter),
    empty_weight: jsonNumber(form.empty_weight),
    initial_weight: jsonNumber(form.initial_weight),
    price: jsonNumber(form.price),
    is_system: false,
  };
}

// Which marker word marks which form field.
const MARKER_WORD_OF_FIELD = {
  manufacturer: 'Hersteller',
  material: 'Material',
  color_name_en: 'Farbname',
  color_name_de: 'Farbname',
  diameter: 'Durchmesser',
  initial_weight: 'Füllgewicht',
};

export function isFieldMarked(markers, field) {
  const word = MARKER_WORD_OF_FIELD[field];
  return word !== undefined && markers.some((marker) => marker.includes(word));
}

function isFilled(value) {
  return value !== '' && value !== 0 && !Number.isNaN(value) && value !== undefined && value !== null;
}

// Typing a usable value clears the markers of that field; the two colour
// names count as one field.
export function markersAfterChange(markers, field, form) {
  if (markers.length === 0) return markers;
  const word = MARKER_WORD_OF_FIELD[field];
  if (word === undefined) return markers;
  const filled =
    word === 'Farbname' ? form.color_name_en !== '' || form.color_name_de !== '' : isFilled(form[field]);
  return filled ? markers.filter((marker) => !marker.includes(word)) : markers;
}
