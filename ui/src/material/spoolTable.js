// Ordering, grouping and fill levels of the material table.
import { filamentKey } from '../common/filamentKey.js';
import { SPOOL_FIELDS } from '../common/spoolFields.js';

// The table's columns in order, from the spool's fields: a field's column sorts
// by the field's key unless it names another sort key (or null for none).
export const COLUMNS = SPOOL_FIELDS.filter((field) => field.column).map((field) => ({
  sortKey: field.key,
  ...field.column,
  field: field.key,
}));

// The column choice as settings.json keeps it.
export { allColumnsVisible, COLUMN_IDS, visibleColumnsFrom } from '../settings/tableSettings.js';

export function isColumnShown(visibleColumns, id) {
  return visibleColumns[id] !== false;
}

export function nextSort(sort, key) {
  return sort.key === key && sort.direction === 'asc' ? { key, direction: 'desc' } : { key, direction: 'asc' };
}

export function stockTotal(spool) {
  return (spool.in_stock_spools ?? 0) + (spool.in_stock_refills ?? 0);
}

function sortValue(spool, key) {
  if (key === 'stock_total') return stockTotal(spool);
  return spool[key] ?? '';
}

// Numbers as numbers; texts by UTF-16 code units, without locale or case folding.
function compareValues(a, b) {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  const x = String(a);
  const y = String(b);
  if (x < y) return -1;
  return x > y ? 1 : 0;
}

// A copy in the chosen order; Array.prototype.sort is stable, so equal values
// keep the order the backend delivered.
export function sortSpools(spools, sort) {
  const sign = sort.direction === 'desc' ? -1 : 1;
  return [...spools].sort((a, b) => sign * compareValues(sortValue(a, sort.key), sortValue(b, sort.key)));
}

// Spools gathered under a key, in the order of each key's first spool, with
// the figures every group row shows: the sums of weight (to the tenth of a
// gram) and stock and the number of members. `start(spool, key)` gives the
// group's own fields from its first member; `add(group, spool)` whatever more
// it keeps of each member.
function gatherGroups(sortedSpools, keyOf, start, add = () => {}) {
  const groups = new Map();
  for (const spool of sortedSpools) {
    const key = keyOf(spool);
    let group = groups.get(key);
    if (!group) {
      group = {
        key,
        ...start(spool, key),
        spools: [],
        totalWeightRemaining: 0,
        totalWeightTotal: 0,
        spoolCount: 0,
        stockSpools: 0,
        stockRefills: 0,
      };
      groups.set(key, group);
    }
    group.spools.push(spool);
    group.totalWeightRemaining += spool.weight_remaining;
    group.totalWeightTotal += spool.weight_total;
    group.spoolCount += 1;
    group.stockSpools += spool.in_stock_spools ?? 0;
    group.stockRefills += spool.in_stock_refills ?? 0;
    add(group, spool);
  }
  for (const group of groups.values()) {
    group.totalWeightRemaining = roundedToTenthGram(group.totalWeightRemaining);
    group.totalWeightTotal = roundedToTenthGram(group.totalWeightTotal);
  }
  return [...groups.values()];
}

// A place as the table tells places apart: blanks are no place ('').
export function placeKey(spool) {
  const place = spool.location ?? '';
  return place.trim() === '' ? '' : place;
}

// One group per filament, in the order of its first member, with the figures
// its row shows; the backend's window answers groups of the same shape.
export function groupSpools(sortedSpools) {
  const places = new Map();
  const groups = gatherGroups(
    sortedSpools,
    filamentKey,
    (spool, key) => {
      places.set(key, new Set());
      return {
        manufacturer: spool.manufacturer,
        material: spool.type,
        color_name_en: spool.color_name_en,
        color_name_de: spool.color_name_de,
        color_code: spool.color_code ?? '',
        color: spool.color,
        colors: spool.colors,
      };
    },
    (group, spool) => {
      const place = placeKey(spool);
      if (place !== '') places.get(group.key).add(place);
    },
  );
  for (const group of groups) {
    const distinct = places.get(group.key);
    group.placeCount = distinct.size;
    group.place = distinct.size === 1 ? [...distinct][0] : null;
  }
  return groups;
}

// One group per place, the spools without one together (place null), in the
// order of each place's first spool.
export function groupSpoolsByPlace(sortedSpools) {
  return gatherGroups(sortedSpools, placeKey, (_spool, key) => ({ place: key === '' ? null : key }));
}

// What the grouped view gathers spools by; the filament is the default.
export const GROUP_BY = ['filament', 'place'];

export function groupSpoolsBy(by, sortedSpools) {
  return by === 'place' ? groupSpoolsByPlace(sortedSpools) : groupSpools(sortedSpools);
}

// The rows of the table body, in order, as one flat list the table draws a
// window of: one spool row per spool in list mode; in grouped mode one group
// row per group, followed by its members when it is expanded and has several.
export function listRows(sortedSpools) {
  return sortedSpools.map((spool) => ({ kind: 'spool', key: `s${spool.id}`, spool, member: false }));
}

// `by`: what the groups gather spools by, which decides how their rows look.
export function groupedRows(groups, expandedGroups, by = 'filament') {
  const rows = [];
  for (const group of groups) {
    const expanded = expandedGroups.has(group.key);
    rows.push({ kind: 'group', key: `g${group.key}`, group, expanded, by });
    if (expanded && group.spoolCount > 1) {
      for (const spool of group.spools) rows.push({ kind: 'spool', key: `s${spool.id}`, spool, member: true, by });
    }
  }
  return rows;
}

export function groupLocation(group) {
  if (group.placeCount === 1) return group.place;
  return group.placeCount > 1 ? 'gemischt' : '-';
}

export function fillPercent(remaining, total) {
  if (!total) return 0;
  return Math.floor((remaining / total) * 100 + 0.5);
}

export function fillColor(percent) {
  if (percent < 10) return '#ef4444';
  if (percent < 33) return '#f97316';
  if (percent < 66) return '#eab308';
  return '#3b82f6';
}

// A sum of weights as people read it: to the tenth of a gram, halves away
// from zero, taken from whole micrograms so that the noise of adding doubles
// (0.01 + 0.06 + 0.48 = 0.5499999999999999) does not decide. The backend's
// grouped window rounds the same way (rounded_to_tenth_gram in
// src/core/inventory/grams.h).
export function roundedToTenthGram(grams) {
  if (typeof grams !== 'number' || !Number.isFinite(grams)) return 0;
  const clamped = Math.min(Math.max(grams, -1e12), 1e12);
  const micrograms = Math.sign(clamped) * Math.round(Math.abs(clamped) * 1e6);
  const tenths = Math.floor((Math.abs(micrograms) + 50000) / 100000);
  // Never -0: the backend's integer tenths have no sign of their own.
  if (tenths === 0) return 0;
  return (micrograms < 0 ? -tenths : tenths) / 10;
}

// Shortest form: 420, 420.5 (a point, not a comma).
export function formatWeight(grams) {
  return String(grams ?? 0);
}
