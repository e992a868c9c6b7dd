// The spool commands of the backend. With the other modules in api/ these are
// the page's only callers of the bridge: a command's name and argument object
// are written here once.
import { invoke } from '../bridge.js';

export function getSpools() {
  return invoke('get_spools');
}

export function saveSpool(spool) {
  return invoke('save_spool', { spool });
}

export function deleteSpool(id) {
  return invoke('delete_spool', { id });
}

export function setStock(id, spools, refills) {
  return invoke('set_stock', { id, spools, refills });
}

export function duplicateSpool(id) {
  return invoke('duplicate_spool', { id });
}
