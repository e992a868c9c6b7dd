// The journal of events per spool, newest first.
import { invoke } from '../bridge.js';

// filter: {spool_id?, kinds?, limit?, before_id?}; a page ends before the event before_id.
export function getJournal(filter = {}) {
  return invoke('get_journal', filter);
}
