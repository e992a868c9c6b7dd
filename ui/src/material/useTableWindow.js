// The window of rows the table draws: a slice of the page's own rows for a
// short inventory, or of the window held from the backend for a long one
// (asked for again by useWindowRequests), with the spacers' heights that stand
// in for the rest.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { rowOffsets, useRowWindow } from '../common/windowedRows.js';
import { rowHeightOf } from './rowHeights.js';
import { windowOffsets } from './spoolWindow.js';
import { useWindowRequests, windowSignature } from './useWindowRequests.js';

export function useTableWindow({ windowed, version, rows, density, sort, query, place, grouped, groupBy, expandedGroups }) {
  const [held, setHeld] = useState(null);
  // A short inventory holds no window.
  useEffect(() => {
    if (!windowed) setHeld(null);
  }, [windowed]);

  const offsets = useMemo(() => {
    if (!windowed) return rowOffsets(rows, rowHeightOf(density));
    const heightOf = rowHeightOf(density);
    return held ? windowOffsets(held.total, held.open, held.grouped, (kind) => heightOf({ kind })) : new Float64Array(1);
  }, [windowed, held, rows, density]);
  const bodyRef = useRef(null);
  const drawn = useRowWindow(bodyRef, offsets);
  // The backend's arguments; a place and a grouping other than by filament
  // only when chosen.
  const windowView = {
    sort,
    filter: query,
    ...(place ? { place } : {}),
    grouped,
    ...(grouped && groupBy !== 'filament' ? { group_by: groupBy } : {}),
    expanded: grouped ? [...expandedGroups] : [],
  };
  useWindowRequests({ active: windowed, view: windowView, version, drawn, held, onAnswer: setHeld });
  // Busy while the rows shown are not yet those of the current sort, filter or data.
  const busy = windowed && held?.signature !== windowSignature(windowView, version);

  // The rows to draw: a slice of the sorted list, or of the held window where
  // it covers the rows in view (a window on its way leaves the rest to the spacers).
  let drawnRows = rows.slice(drawn.start, drawn.end);
  let space = { above: drawn.topSpace, below: drawn.bottomSpace };
  if (windowed) {
    const total = offsets.length - 1;
    const first = held ? Math.min(Math.max(drawn.start, held.offset), total) : 0;
    const last = held ? Math.max(first, Math.min(drawn.end, held.offset + held.rows.length)) : 0;
    drawnRows = held ? held.rows.slice(first - held.offset, last - held.offset) : [];
    space = { above: offsets[first], below: offsets[total] - offsets[last] };
  }

  return { bodyRef, held: windowed ? held : null, windowView, busy, drawnRows, space };
}
