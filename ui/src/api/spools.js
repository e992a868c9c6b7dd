// The spool commands of the backend. With the other modules in api/ these are
// the page's only callers of the bridge: a command's name and argument object
// are written here once.
import { invoke } from '../bridge.js';

// The list is kept between views: while the backend's change token stays the
// same (nothing was committed, by this window or any other program), the list
// loaded last is still the data, and a page shown again need not load it anew.
let kept = null;

// Changes whenever anything is committed to the database, by this window or
// any other program (a printer's monitor, `trolvin call`).
export function getChangeToken() {
  return invoke('get_change_token');
}

export async function getSpools() {
  // The token is read first: a change between the two calls makes the next
  // look load again; it can never leave an old list passing for current.
  const token = await getChangeToken();
  if (kept !== null && kept.token === token) return kept.spools;
  const spools = await invoke('get_spools');
  kept = { token, spools };
  return spools;
}

// One window of the material table, filtered, sorted and grouped by the
// backend: view is {sort: {key, direction}, filter, grouped, expanded: [group
// keys], offset, limit}; the answer {spools, shown, total, open, rows}.
export function getSpoolRows(view) {
  return invoke('get_spool_rows', view);
}

export function getSpool(id) {
  return invoke('get_spool', { id });
}

// What the dashboard shows, counted by the backend: {spools, nearly_empty, change_token}.
export function getInventorySummary() {
  return invoke('get_inventory_summary');
}

export function saveSpool(spool) {
  return invoke('save_spool', { spool });
}

export function deleteSpool(id) {
  return invoke('delete_spool', { id });
}

// gross: what the spool weighs on the scale, in grams, spool included.
export function weighSpool(id, gross) {
  return invoke('weigh_spool', { id, gross });
}

export function setRemaining(id, grams) {
  return invoke('set_remaining', { id, grams });
}

export function setStock(id, spools, refills) {
  return invoke('set_stock', { id, spools, refills });
}

export function duplicateSpool(id) {
  return invoke('duplicate_spool', { id });
}
