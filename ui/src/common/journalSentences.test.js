import { describe, expect, it } from 'vitest';
import { eventSentence } from './journalSentences.js';
import { journalEvent } from '../testing/usageFixtures.js';

describe('journal sentences', () => {
  it.each([
    ['weighed', { kind: 'weighed', weight_after: 812 }, 'Gewogen: 812 g'],
    ['used by a print', { kind: 'used', grams_delta: -34, details: { print_name: 'Benchy' } }, 'Verbraucht: 34 g für „Benchy“'],
    ['used, the print unnamed', { kind: 'used', grams_delta: -2.5, details: {} }, 'Verbraucht: 2,5 g'],
    ['given back by a print', { kind: 'used', grams_delta: 34, details: { print_name: 'Benchy' } }, 'Zurückgebucht: 34 g von „Benchy“'],
    ['moved', { kind: 'moved', details: { location: { old: 'Regal 1', new: 'Trockenbox' } } }, 'Ort: Regal 1 → Trockenbox'],
    ['moved from nowhere', { kind: 'moved', details: { location: { old: '', new: 'Regal 2' } } }, 'Ort: – → Regal 2'],
    ['created', { kind: 'created', weight_after: 1000 }, 'Angelegt: 1.000 g'],
    ['corrected', { kind: 'corrected', weight_after: 120 }, 'Rest korrigiert: 120 g'],
    ['deleted', { kind: 'deleted' }, 'Gelöscht'],
    [
      'edited',
      { kind: 'edited', details: { manufacturer: { old: 'A', new: 'B' }, price: { old: null, new: 19.99 }, weight_empty: { old: 250, new: 200 } } },
      'Geändert: Hersteller: A → B; Preis: – → 19,99; Leergewicht: 250 g → 200 g',
    ],
    ['edited, a date', { kind: 'edited', details: { purchase_date: { old: '2024-01-15', new: null } } }, 'Geändert: Kaufdatum: 15.01.2024 → –'],
    ['stock', { kind: 'stock', details: { in_stock_spools: { old: 1, new: 2 } } }, 'Bestand: Spulen: 1 → 2'],
  ])('%s', (_name, fields, sentence) => {
    expect(eventSentence(journalEvent(1, fields))).toBe(sentence);
  });
});
