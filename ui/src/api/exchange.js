// Export and import of the inventory through the shell's file dialogs.
import { shellOperation } from '../bridge.js';

// "Exportieren…": every spool in the shell's save dialog; answers {file, count},
// or null when cancelled.
export function exportSpools(format) {
  return shellOperation('export_spools', { format });
}

// The user picks a file; the shell keeps it and answers what importing it would do.
export function previewImport() {
  return shellOperation('preview_import');
}

// Imports the file of the last preview.
export function importChosen() {
  return shellOperation('import_chosen');
}
