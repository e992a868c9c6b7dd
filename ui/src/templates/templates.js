// Catalogue templates as the picker shows them, and what choosing one does to
// the editor's form. Pure functions; the views hold the state.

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
