// A journal event as one German sentence, for the journal page and the
// editor's latest events. Events keep the spool's label, so an event of a
// deleted spool still reads well.
import { germanDate } from './dates.js';
import { germanNumber, gramsText } from './numbers.js';
import { spoolField } from './spoolFields.js';

// The kinds of event in the order the journal's filter offers them.
export const EVENT_KINDS = [
  { kind: 'created', label: 'Angelegt' },
  { kind: 'edited', label: 'Geändert' },
  { kind: 'weighed', label: 'Gewogen' },
  { kind: 'used', label: 'Verbraucht' },
  { kind: 'corrected', label: 'Korrigiert' },
  { kind: 'stock', label: 'Bestand' },
  { kind: 'moved', label: 'Umgelagert' },
  { kind: 'deleted', label: 'Gelöscht' },
];

function fieldLabel(key) {
  return spoolField(key)?.label ?? key;
}

function valueText(field, value) {
  if (value === null || value === undefined || value === '') return '–';
  if (Array.isArray(value)) return value.length ? value.join(', ') : '–';
  if (typeof value === 'number') {
    if (spoolField(field)?.value === 'grams') return gramsText(value);
    return germanNumber(value, 2);
  }
  if (spoolField(field)?.value === 'date') return germanDate(value);
  return String(value);
}

function change(field, { old, new: now }) {
  return `${valueText(field, old)} → ${valueText(field, now)}`;
}

function quoted(name) {
  return `„${name}“`;
}

function usedSentence(event) {
  const grams = gramsText(Math.abs(event.grams_delta ?? 0));
  const name = event.details?.print_name;
  if ((event.grams_delta ?? 0) > 0) return name ? `Zurückgebucht: ${grams} von ${quoted(name)}` : `Zurückgebucht: ${grams}`;
  return name ? `Verbraucht: ${grams} für ${quoted(name)}` : `Verbraucht: ${grams}`;
}

function changesText(details) {
  return Object.entries(details ?? {})
    .map(([field, pair]) => `${fieldLabel(field)}: ${change(field, pair)}`)
    .join('; ');
}

export function eventSentence(event) {
  switch (event.kind) {
    case 'created':
      return `Angelegt: ${gramsText(event.weight_after)}`;
    case 'edited': {
      const changes = changesText(event.details);
      return changes ? `Geändert: ${changes}` : 'Geändert';
    }
    case 'weighed':
      return `Gewogen: ${gramsText(event.weight_after)}`;
    case 'used':
      return usedSentence(event);
    case 'corrected':
      return `Rest korrigiert: ${gramsText(event.weight_after)}`;
    case 'stock':
      return `Bestand: ${changesText(event.details)}`;
    case 'moved':
      return `Ort: ${change('location', event.details?.location ?? {})}`;
    case 'deleted':
      return 'Gelöscht';
    default:
      return event.kind;
  }
}
