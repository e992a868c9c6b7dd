// The print commands: recording, changing and deleting prints, and the usage
// they add up to over time.
import { invoke, shellOperation } from '../bridge.js';

// filter: {from?, to?, spool_id?, project_id?, limit?, before_id?}; newest first.
export function getPrints(filter = {}) {
  return invoke('get_prints', filter);
}

export function recordPrint(print) {
  return invoke('record_print', { print });
}

export function updatePrint(print) {
  return invoke('update_print', { print });
}

export function deletePrint(id) {
  return invoke('delete_print', { id });
}

// bucket: "day", "week" or "month"; answers [{bucket_start, material, grams}].
export function getUsageStats(from, to, bucket) {
  return invoke('get_usage_stats', { from, to, bucket });
}

// "Druck aus Datei…": the user picks a G-code or 3MF file in the shell's
// dialog; answers what the file uses ({file, name, duration_s, filaments}), or
// null when cancelled.
export function printFromChosenFile() {
  return shellOperation('choose_print_file');
}

// A G-code or 3MF file dropped on the window (the shell saw the drop and keeps
// its path): the same summary.
export function printFromDroppedFile() {
  return shellOperation('read_dropped_file');
}

// "Exportieren…": one row per usage of a print, in the shell's save dialog;
// answers {file, count}, or null when cancelled.
export function exportPrints(format) {
  return shellOperation('export_prints', { format });
}
