// The journal of events per spool, newest first.
import { invoke, shellOperation } from '../bridge.js';

// filter: {spool_id?, kinds?, limit?, before_id?}; a page ends before the event before_id.
export function getJournal(filter = {}) {
  return invoke('get_journal', filter);
}

// "Exportieren…": one row per event, in the shell's save dialog; answers
// {file, count}, or null when cancelled.
export function exportJournal(format) {
  return shellOperation('export_journal', { format });
}
