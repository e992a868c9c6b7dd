// The material table's part of settings.json, read and written alike by the
// material page and "Einstellungen": which columns are shown, key for key in
// the table's column order, and the row height.
import { SPOOL_FIELDS } from '../common/spoolFields.js';

// The ids of the table's columns, in order: the spool fields that have one.
export const COLUMN_IDS = SPOOL_FIELDS.filter((field) => field.column).map((field) => field.column.id);

export function allColumnsVisible() {
  return Object.fromEntries(COLUMN_IDS.map((id) => [id, true]));
}

// Takes the known column ids from a stored choice; everything else is ignored.
export function visibleColumnsFrom(settings, current) {
  const stored = settings?.tables?.material?.visibleColumns;
  if (typeof stored !== 'object' || stored === null) return current;
  const next = { ...current };
  for (const id of COLUMN_IDS) {
    if (Object.prototype.hasOwnProperty.call(stored, id)) next[id] = stored[id];
  }
  return next;
}

// The row heights by their labels, in the order they are offered.
export const DENSITY_LABELS = { compact: 'Kompakt', comfortable: 'Komfortabel' };

export const DENSITIES = Object.keys(DENSITY_LABELS);

export const DEFAULT_DENSITY = 'comfortable';

// A stored density, or the default for anything else.
export function densityOf(value) {
  return DENSITIES.includes(value) ? value : DEFAULT_DENSITY;
}

export function tableSettingsFrom(settings, visibleColumns = allColumnsVisible()) {
  return {
    visibleColumns: visibleColumnsFrom(settings, visibleColumns),
    density: densityOf(settings?.tables?.material?.density),
  };
}

export function tableSettingsDocument(visibleColumns, density) {
  const ordered = Object.fromEntries(COLUMN_IDS.map((id) => [id, visibleColumns[id]]));
  return { tables: { material: { visibleColumns: ordered, density } } };
}
