import { describe, expect, it } from 'vitest';
import { checkPrintForm, defaultPrintForm, formToPrint, printToForm, usageRow } from './printForm.js';

const filled = {
  ...defaultPrintForm(new Date(2026, 11, 15, 14, 30)),
  name: 'Benchy',
  usages: [usageRow(1, '34'), usageRow(2, '12,5')],
};

describe('the print form', () => {
  it('starts now, done, with one empty spool row', () => {
    const form = defaultPrintForm(new Date(2026, 0, 5, 7, 3));
    expect(form).toMatchObject({ id: null, name: '', date: '05.01.2026', time: '07:03', status: 'done', project_id: '' });
    expect(form.usages).toHaveLength(1);
    expect(form.usages[0]).toMatchObject({ spool_id: null, grams: '' });
  });

  it('sends the print record of a checked form', () => {
    expect(checkPrintForm(filled)).toEqual({});
    expect(formToPrint({ ...filled, duration: '90', project_id: '3', notes: 'Test', status: 'failed' })).toEqual({
      name: 'Benchy',
      printed_at: '2026-12-15T14:30',
      duration_s: 5400,
      status: 'failed',
      notes: 'Test',
      project_id: 3,
      usages: [
        { spool_id: 1, grams: 34 },
        { spool_id: 2, grams: 12.5 },
      ],
    });
    expect(formToPrint({ ...filled, id: 9 })).toMatchObject({ id: 9, project_id: null, duration_s: null });
  });

  it('keeps an unknown duration unknown on its way through the form', () => {
    const stored = {
      id: 4, name: 'Vase', printed_at: '2026-03-01T09:05', duration_s: null, status: 'done', notes: '',
      project_id: null, usages: [{ spool_id: 4, grams: 12 }],
    };
    const form = printToForm(stored);
    expect(form.duration).toBe('');
    expect(formToPrint(form)).toEqual(stored);
  });

  it('reads a stored print back into the same record', () => {
    const stored = {
      id: 9, name: 'Halter', printed_at: '2026-03-01T09:05', duration_s: 2700, status: 'failed', notes: 'n',
      project_id: 2, usages: [{ spool_id: 4, grams: 1234.5 }], grams: 1234.5, cost: 3.4,
    };
    const form = printToForm(stored);
    expect(form).toMatchObject({ date: '01.03.2026', time: '09:05', duration: '45', project_id: '2' });
    expect(form.usages[0].grams).toBe('1234,5');
    const { grams, cost, ...sent } = stored;
    expect(formToPrint(form)).toEqual(sent);
  });

  it('keeps the printer of a print a printer recorded, and names none for a print of its own', () => {
    const stored = {
      id: 9, name: 'Benchy', printed_at: '2026-03-01T09:05', duration_s: 2700, status: 'cancelled', notes: '',
      project_id: null, usages: [], grams: 0, cost: null, printer_id: 3,
    };
    const { grams, cost, ...sent } = stored;
    expect(formToPrint(printToForm(stored))).toEqual(sent);
    expect(formToPrint(printToForm({ ...stored, printer_id: null }))).not.toHaveProperty('printer_id');
  });

  it.each([
    ['done', 'done'],
    ['failed', 'failed'],
    ['cancelled', 'cancelled'],
    ['paused', 'done'],
  ])('keeps the status %s of a stored print as %s', (status, kept) => {
    expect(printToForm({ id: 1, name: 'x', printed_at: '2026-03-01T09:05', status, usages: [] }).status).toBe(kept);
  });

  it.each([
    // name, change, messages
    ['no name', { name: '  ' }, { name: 'Bitte einen Namen eingeben.' }],
    ['a date that does not exist', { date: '31.02.2026' }, { date: 'Bitte ein Datum wie 15.12.2026 eingeben.' }],
    ['an ISO date', { date: '2026-12-15' }, { date: 'Bitte ein Datum wie 15.12.2026 eingeben.' }],
    ['a time past midnight', { time: '24:10' }, { time: 'Bitte eine Uhrzeit wie 14:30 eingeben.' }],
    ['a duration in hours', { duration: '1,5' }, { duration: 'Bitte die Dauer in ganzen Minuten eingeben.' }],
    ['no spool chosen', { usages: [usageRow(null, '3')] }, { usages: [{ spool: 'Bitte eine Spule wählen.' }] }],
    ['the same spool twice', { usages: [usageRow(1, '3'), usageRow(1, '4')] }, { usages: [{}, { spool: 'Diese Spule ist schon gewählt.' }] }],
    ['no grams', { usages: [usageRow(1, '')] }, { usages: [{ grams: 'Bitte Gramm größer als 0 eingeben.' }] }],
    ['zero grams', { usages: [usageRow(1, '0')] }, { usages: [{ grams: 'Bitte Gramm größer als 0 eingeben.' }] }],
    ['negative grams', { usages: [usageRow(1, '-5')] }, { usages: [{ grams: 'Bitte Gramm größer als 0 eingeben.' }] }],
    ['grams with a unit', { usages: [usageRow(1, '5 g')] }, { usages: [{ grams: 'Bitte Gramm größer als 0 eingeben.' }] }],
  ])('%s', (_name, change, messages) => {
    expect(checkPrintForm({ ...filled, ...change })).toEqual(messages);
  });
});
