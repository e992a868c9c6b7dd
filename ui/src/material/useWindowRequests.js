// Keeps the material table's window of a long inventory filled: whenever the
// rows to draw are not all in the window held, or what the rows depend on
// (sort, filter, place, grouping, open groups, a change of the data) is no longer
// what the held window was asked with, one window around the drawn rows is
// asked for. Only the answer to the latest question is taken.
import { useEffect, useRef } from 'preact/hooks';
import { getSpoolRows } from '../api/spools.js';
import { quotedErrorText } from '../common/errorText.js';
import { DEFAULT_WINDOW_ROWS } from '../common/windowedRows.js';
import { GROUPED_WINDOW_MARGIN, holdsRows, tableRows, WINDOW_MARGIN, windowRequest } from './spoolWindow.js';

// view: {sort, filter, place?, grouped, group_by?, expanded}; version: changes with the data.
export function windowSignature(view, version) {
  return JSON.stringify([
    view.sort.key,
    view.sort.direction,
    view.filter,
    view.place ?? '',
    view.grouped,
    view.group_by ?? 'filament',
    view.expanded,
    version,
  ]);
}

export function useWindowRequests({ active, view, version, drawn, held, onAnswer }) {
  const asked = useRef(null);
  const sequence = useRef(0);
  const signature = windowSignature(view, version);
  // Before the first answer nothing is laid out: a screenful is asked for.
  const end = Math.max(drawn.end, drawn.start + DEFAULT_WINDOW_ROWS);

  useEffect(() => {
    if (!active) {
      asked.current = null;
      return;
    }
    if (held && held.signature === signature && holdsRows(held, drawn.start, end)) return;
    const pending = asked.current;
    if (pending && pending.signature === signature && pending.offset <= drawn.start && end <= pending.offset + pending.limit) {
      return;
    }
    const { offset, limit } = windowRequest(drawn.start, end, view.grouped ? GROUPED_WINDOW_MARGIN : WINDOW_MARGIN);
    const number = ++sequence.current;
    asked.current = { signature, offset, limit };
    getSpoolRows({ ...view, offset, limit }).then(
      (answer) => {
        if (number !== sequence.current) return;
        asked.current = null;
        const by = view.group_by ?? 'filament';
        onAnswer({ ...answer, rows: tableRows(answer.rows, by), offset, signature, grouped: view.grouped });
      },
      (error) => {
        if (number !== sequence.current) return;
        asked.current = null;
        console.error('Fehler beim Laden der Spulen:', error);
        window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
      },
    );
  }, [active, signature, drawn.start, end, held]);
}
