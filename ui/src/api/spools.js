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

// gross: what the spool weighs on the scale, in grams, spool included.
export function weighSpool(id, gross) {
  return invoke('weigh_spool', { id, gross });
}

export function setRemaining(id, grams) {
  return invoke('set_remaining', { id, grams });
}
