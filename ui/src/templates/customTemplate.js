// "Als Vorlage speichern": which entries a custom template still lacks, the
// markers on the editor's fields while they lack them, and the template sent
// to the backend. Pure functions; the editor holds the markers.

function isPositive(value) {
  return Number(value) > 0;
}

function isFilled(value) {
  return value !== '' && value !== 0 && !Number.isNaN(value) && value !== undefined && value !== null;
}

// One entry per requirement, in the order the message lists them. A marker is
// the requirement's id; it marks the form fields in `fields`. The check before
// saving (isMissing) and the typing that clears a marker (isSatisfiedByTyping)
// are two rules: blanks alone leave a name missing, yet typing them already
// clears its marker.
const REQUIREMENTS = [
  {
    marker: 'manufacturer',
    text: 'Hersteller',
    fields: ['manufacturer'],
    isMissing: (form) => !form.manufacturer.trim(),
    isSatisfiedByTyping: (form) => isFilled(form.manufacturer),
  },
  {
    marker: 'material',
    text: 'Material',
    fields: ['material'],
    isMissing: (form) => !form.material.trim(),
    isSatisfiedByTyping: (form) => isFilled(form.material),
  },
  {
    marker: 'color_name',
    text: 'Farbname (Englisch oder Deutsch)',
    fields: ['color_name_en', 'color_name_de'],
    isMissing: (form) => !form.color_name_en.trim() && !form.color_name_de.trim(),
    isSatisfiedByTyping: (form) => form.color_name_en !== '' || form.color_name_de !== '',
  },
  {
    marker: 'diameter',
    text: 'Durchmesser (Spezifikationen)',
    fields: ['diameter'],
    isMissing: (form) => !isPositive(form.diameter),
    isSatisfiedByTyping: (form) => isFilled(form.diameter),
  },
  {
    marker: 'initial_weight',
    text: 'Füllgewicht (Spezifikationen)',
    fields: ['initial_weight'],
    isMissing: (form) => !isPositive(form.initial_weight),
    isSatisfiedByTyping: (form) => isFilled(form.initial_weight),
  },
];

const requirementOfMarker = (marker) => REQUIREMENTS.find((r) => r.marker === marker);
const requirementOfField = (field) => REQUIREMENTS.find((r) => r.fields.includes(field));

// The markers of the requirements the form does not meet, in message order.
export function missingTemplateFields(form) {
  return REQUIREMENTS.filter((r) => r.isMissing(form)).map((r) => r.marker);
}

// The entry a marker stands for in the message "Bitte folgende Felder ausfüllen:".
export function missingFieldText(marker) {
  return requirementOfMarker(marker).text;
}

export function isFieldMarked(markers, field) {
  const requirement = requirementOfField(field);
  return requirement !== undefined && markers.includes(requirement.marker);
}

// Typing a usable value clears the marker of that field; the two colour names
// share one marker.
export function markersAfterChange(markers, field, form) {
  if (markers.length === 0) return markers;
  const requirement = requirementOfField(field);
  if (requirement === undefined || !requirement.isSatisfiedByTyping(form)) return markers;
  return markers.filter((marker) => marker !== requirement.marker);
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
