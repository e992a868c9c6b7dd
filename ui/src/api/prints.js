// The print commands: recording, changing and deleting prints, and the usage
// they add up to over time.
import { exportPrintsToChosenFile, invoke, readChosenPrintFile, readDroppedPrintFile } from '../bridge.js';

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
// dialog; null when cancelled.
export function printFromChosenFile() {
  return readChosenPrintFile();
}

// A G-code or 3MF file dropped on the window: the same summary.
export function printFromDroppedFile() {
  return readDroppedPrintFile();
}

// "Exportieren…": one row per usage of a print, in the shell's save dialog;
// answers {file, count}, or null when cancelled.
export function exportPrints(format) {
  return exportPrintsToChosenFile(format);
}
