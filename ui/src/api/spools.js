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

// The material page's one question per show: the summary, whose change token
// says whether the list kept from the last look is still the data; the list is
// loaded only when it is not, and not at all above `listAtMost` spools (the
// page then asks for windows of rows). Answers {summary, spools: list or null}.
export async function getInventory(listAtMost) {
  const summary = await invoke('get_inventory_summary');
  if (summary?.spools > listAtMost) return { summary, spools: null };
  if (kept !== null && kept.token === summary.change_token) return { summary, spools: kept.spools };
  const spools = await invoke('get_spools');
  // A change between the two calls leaves the kept list under the older token:
  // the next look loads again, an old list never passes for current.
  kept = { token: summary.change_token, spools };
  return { summary, spools };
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

// base: the record as the editor loaded it, or null for a new spool. The
// backend then writes only the fields that differ from it, so a weigh-in or a
// print recorded meanwhile by another program is not undone.
export function saveSpool(spool, base = null) {
  return invoke('save_spool', base == null ? { spool } : { spool, base });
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

// The places spools are kept in, each once: ["Keller", "Regal 1"].
export function getLocations() {
  return invoke('get_locations');
}
