// The spool editor's form record and its conversion to and from the stored
// Spool record. Both hosts of the editor (the header menu and the material
// page) save through formToSpool so that they send the same record.

import { localDateString } from '../common/dates.js';
import { RECORD_FIELDS } from '../common/spoolFields.js';

// Records carry numbers or null; the form keeps NaN for "no number" so that
// every number field has one kind of value.
function toFormNumber(value) {
  return typeof value === 'number' ? value : Number.NaN;
}

function jsonNumber(value) {
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
}

// Each kind of form field: what a new form holds, the form's value of a
// record's, and the record's value of the form's (undefined: the key is left
// out of the record).
const FORM_KINDS = {
  text: { initial: () => '', fromSpool: (value) => value ?? '', toSpool: (value) => value },
  optional_text: {
    initial: () => '',
    fromSpool: (value) => value ?? '',
    toSpool: (value) => (value ? value : undefined),
  },
  colour: { initial: () => '#000000', fromSpool: (value) => value ?? '', toSpool: (value) => value },
  list: {
    initial: () => [],
    fromSpool: (value) => (Array.isArray(value) ? [...value] : []),
    toSpool: (value) => [...(value ?? [])],
  },
  number: { initial: () => 0, fromSpool: toFormNumber, toSpool: jsonNumber },
  optional_number: {
    initial: () => 0,
    fromSpool: (value) => (value ? value : 0),
    toSpool: (value) => {
      const n = Number(value);
      return Number.isFinite(n) && n !== 0 ? n : undefined;
    },
  },
  date: {
    initial: (now) => localDateString(now),
    fromSpool: (value, now) => (value ? value : localDateString(now)),
    toSpool: (value) => (value ? value : undefined),
  },
};

const FORM_FIELDS = RECORD_FIELDS.filter((field) => field.form);

const NUMBER_FIELDS = FORM_FIELDS.filter((field) => ['number', 'optional_number'].includes(field.form.kind)).map(
  (field) => field.form.name,
);

function formFields(value) {
  return Object.fromEntries(FORM_FIELDS.map((field) => [field.form.name, value(field, FORM_KINDS[field.form.kind])]));
}

export function defaultSpoolForm(now = new Date()) {
  return {
    ...formFields((_field, kind) => kind.initial(now)),
    is_refill: false,
    ...untypedStock(),
  };
}

// The stock counts follow the "Spulentyp" switch until the user types one;
// the minimum is the filament's, NaN until it is known or typed.
function untypedStock(spool = null) {
  return {
    in_stock_spools: spool ? (spool.in_stock_spools ?? 0) : 1,
    in_stock_refills: spool ? (spool.in_stock_refills ?? 0) : 0,
    stock_typed: false,
    min_stock: Number.NaN,
    min_stock_typed: false,
  };
}

function isRefillRecord(spool) {
  return (spool.in_stock_refills ?? 0) > 0;
}

export function spoolToForm(spool, now = new Date()) {
  return {
    id: spool.id,
    ...formFields((field, kind) => kind.fromSpool(spool[field.key], now)),
    is_refill: isRefillRecord(spool),
    ...untypedStock(spool),
  };
}

// The counts the form stands for: the typed ones; else an edited record's own
// while the switch shows its kind, and one spool or one refill otherwise.
export function stockCounts(form, existingSpool = null) {
  if (form.stock_typed) return { spools: jsonNumber(form.in_stock_spools), refills: jsonNumber(form.in_stock_refills) };
  if (existingSpool && isRefillRecord(existingSpool) === form.is_refill) {
    return { spools: existingSpool.in_stock_spools ?? 0, refills: existingSpool.in_stock_refills ?? 0 };
  }
  return { spools: form.is_refill ? 0 : 1, refills: form.is_refill ? 1 : 0 };
}

// The form after the user typed one of the two counts: both are its own from now on.
export function withTypedStock(form, existingSpool, field, value) {
  const shown = stockCounts(form, existingSpool);
  return {
    ...form,
    in_stock_spools: shown.spools,
    in_stock_refills: shown.refills,
    [field]: value,
    stock_typed: true,
  };
}

export function isNumberField(field) {
  return NUMBER_FIELDS.includes(field);
}

// Builds the Spool record that save_spool receives. For a new spool
// (existingSpool null) the remaining weight is the initial weight; an edited
// record keeps its remaining weight, its German name and, unless the spool
// type was switched in the form, its stock counts.
export function formToSpool(form, existingSpool = null) {
  const stock = stockCounts(form, existingSpool);
  // The fields the form holds no input for.
  const byRule = {
    name_de: () => existingSpool?.name_de ?? undefined,
    weight_remaining: () => (existingSpool ? existingSpool.weight_remaining : jsonNumber(form.initial_weight)),
    in_stock_spools: () => stock.spools,
    in_stock_refills: () => stock.refills,
  };
  const spool = {};
  if (form.id !== undefined && form.id !== null) spool.id = form.id;
  for (const field of RECORD_FIELDS) {
    const value = field.form
      ? FORM_KINDS[field.form.kind].toSpool(form[field.form.name])
      : byRule[field.key]?.();
    if (value !== undefined) spool[field.key] = value;
  }
  return spool;
}
