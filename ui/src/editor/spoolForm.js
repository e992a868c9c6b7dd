// The spool editor's form record and its conversion to and from the stored
// Spool record. Both hosts of the editor (the header menu and the material
// page) save through formToSpool so that they send the same record.

import { localDateString } from '../common/dates.js';

const NUMBER_FIELDS = ['diameter', 'empty_weight', 'initial_weight', 'price'];

export function defaultSpoolForm(now = new Date()) {
  return {
    manufacturer: '',
    material: '',
    label: '',
    color_name_en: '',
    color_name_de: '',
    color_code: '',
    color: '#000000',
    colors: [],
    diameter: 0,
    empty_weight: 0,
    initial_weight: 0,
    location: '',
    price: 0,
    purchase_date: localDateString(now),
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

// Records carry numbers or null; the form keeps NaN for "no number" so that
// every number field has one kind of value.
function toFormNumber(value) {
  return typeof value === 'number' ? value : Number.NaN;
}

function isRefillRecord(spool) {
  return (spool.in_stock_refills ?? 0) > 0;
}

export function spoolToForm(spool, now = new Date()) {
  return {
    id: spool.id,
    manufacturer: spool.manufacturer ?? '',
    material: spool.type ?? '',
    label: spool.name_en ?? '',
    color_name_en: spool.color_name_en ?? '',
    color_name_de: spool.color_name_de ?? '',
    color_code: spool.color_code ?? '',
    color: spool.color ?? '',
    colors: Array.isArray(spool.colors) ? [...spool.colors] : [],
    diameter: toFormNumber(spool.diameter),
    empty_weight: toFormNumber(spool.weight_empty),
    initial_weight: toFormNumber(spool.weight_total),
    location: spool.location ?? '',
    price: spool.price ? spool.price : 0,
    purchase_date: spool.purchase_date ? spool.purchase_date : localDateString(now),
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

function jsonNumber(value) {
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
}

// Builds the Spool record that save_spool receives. For a new spool
// (existingSpool null) the remaining weight is the initial weight; an edited
// record keeps its remaining weight, its German name and, unless the spool
// type was switched in the form, its stock counts.
export function formToSpool(form, existingSpool = null) {
  const spool = {};
  if (form.id !== undefined && form.id !== null) spool.id = form.id;
  spool.manufacturer = form.manufacturer;
  spool.name_en = form.label;
  if (existingSpool && existingSpool.name_de != null) spool.name_de = existingSpool.name_de;
  spool.type = form.material;
  spool.color = form.color;
  spool.color_name_en = form.color_name_en;
  spool.color_name_de = form.color_name_de;
  if (form.color_code) spool.color_code = form.color_code;
  spool.colors = [...(form.colors ?? [])];
  spool.diameter = jsonNumber(form.diameter);
  spool.weight_total = jsonNumber(form.initial_weight);
  spool.weight_empty = jsonNumber(form.empty_weight);
  spool.weight_remaining = existingSpool
    ? existingSpool.weight_remaining
    : jsonNumber(form.initial_weight);
  spool.location = form.location;
  const stock = stockCounts(form, existingSpool);
  spool.in_stock_spools = stock.spools;
  spool.in_stock_refills = stock.refills;
  const price = Number(form.price);
  if (Number.isFinite(price) && price !== 0) spool.price = price;
  if (form.purchase_date) spool.purchase_date = form.purchase_date;
  return spool;
}
