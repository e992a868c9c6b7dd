// The print form's entries, their checks and their conversion to and from the
// print record that record_print and update_print take.
import { germanDate, localDateTimeString, parseGermanDate, parseTimeOfDay } from '../common/dates.js';
import { parseDecimal } from '../common/numbers.js';

let nextUsageKey = 1;

// One row of the form per spool used; the key keeps each row's field state
// when rows above it are removed.
export function usageRow(spoolId = null, grams = '') {
  nextUsageKey += 1;
  return { key: nextUsageKey, spool_id: spoolId, grams };
}

// A new print: now, done, one empty spool row.
export function defaultPrintForm(now = new Date()) {
  const [date, time] = localDateTimeString(now).split('T');
  return {
    id: null,
    name: '',
    date: germanDate(date),
    time,
    duration: '',
    status: 'done',
    project_id: '',
    notes: '',
    usages: [usageRow()],
  };
}

// A stored number as the user would type it: a comma, no thousands separator.
function decimalText(value) {
  return typeof value === 'number' ? String(value).replace('.', ',') : '';
}

// A new print as a sliced file describes it: its name and time, and one row
// per filament with the proposed spool (none when nothing matches: the user
// chooses) and its grams.
export function fileSummaryToForm(summary, now = new Date()) {
  const form = defaultPrintForm(now);
  const filaments = Array.isArray(summary?.filaments) ? summary.filaments : [];
  return {
    ...form,
    name: summary?.name ?? '',
    duration:
      typeof summary?.duration_s === 'number' && summary.duration_s > 0 ? String(Math.round(summary.duration_s / 60)) : '',
    usages: filaments.length
      ? filaments.map((filament) => usageRow(filament.proposed_spool_id ?? null, decimalText(filament.grams)))
      : form.usages,
  };
}

// A print a printer ended as cancelled keeps that status when it is changed.
const KEPT_STATUSES = new Set(['done', 'failed', 'cancelled']);

export function printToForm(print) {
  const [date, time = ''] = (print.printed_at ?? '').split('T');
  return {
    id: print.id,
    name: print.name ?? '',
    date: germanDate(date),
    time: time.slice(0, 5),
    duration: typeof print.duration_s === 'number' && print.duration_s > 0 ? String(Math.round(print.duration_s / 60)) : '',
    status: KEPT_STATUSES.has(print.status) ? print.status : 'done',
    project_id: print.project_id == null ? '' : String(print.project_id),
    notes: print.notes ?? '',
    usages: (print.usages ?? []).map((usage) => usageRow(usage.spool_id, decimalText(usage.grams))),
    printer_id: print.printer_id ?? null,
  };
}

// The messages at the fields, by field name ("name", "date", "time",
// "duration") and per spool row (usages[i].spool, usages[i].grams); empty
// when the form can be sent.
export function checkPrintForm(form) {
  const messages = {};
  if (form.name.trim() === '') messages.name = 'Bitte einen Namen eingeben.';
  if (parseGermanDate(form.date) === null) messages.date = 'Bitte ein Datum wie 15.12.2026 eingeben.';
  if (parseTimeOfDay(form.time) === null) messages.time = 'Bitte eine Uhrzeit wie 14:30 eingeben.';
  if (form.duration.trim() !== '' && !/^\s*\d+\s*$/.test(form.duration)) {
    messages.duration = 'Bitte die Dauer in ganzen Minuten eingeben.';
  }
  const seen = new Set();
  const usages = form.usages.map((usage) => {
    const message = {};
    if (usage.spool_id === null) message.spool = 'Bitte eine Spule wählen.';
    else if (seen.has(usage.spool_id)) message.spool = 'Diese Spule ist schon gewählt.';
    else seen.add(usage.spool_id);
    const grams = parseDecimal(usage.grams);
    if (grams === null || !(grams > 0)) message.grams = 'Bitte Gramm größer als 0 eingeben.';
    return message;
  });
  if (usages.some((message) => message.spool || message.grams)) messages.usages = usages;
  return messages;
}

// The record to send; only for a form without messages.
export function formToPrint(form) {
  const print = {};
  if (form.id !== null && form.id !== undefined) print.id = form.id;
  print.name = form.name.trim();
  print.printed_at = `${parseGermanDate(form.date)}T${parseTimeOfDay(form.time)}`;
  // An empty duration is unknown, which is not a print of no time.
  print.duration_s = form.duration.trim() === '' ? null : Number(form.duration) * 60;
  print.status = form.status;
  print.notes = form.notes;
  print.project_id = form.project_id === '' ? null : Number(form.project_id);
  print.usages = form.usages.map((usage) => ({ spool_id: usage.spool_id, grams: parseDecimal(usage.grams) }));
  // A print a printer recorded stays its printer's when it is changed.
  if (form.printer_id != null) print.printer_id = form.printer_id;
  return print;
}
