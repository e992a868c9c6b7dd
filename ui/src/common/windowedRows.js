// A long table draws only the rows in view plus a margin; spacer rows above
// and below stand in for the rest, so the scroll height and the scrollbar stay
// as if every row were there. Each kind of row has a fixed height (set in CSS),
// so positions are computed from the row list, never measured row by row.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';

// Rows drawn while there is no layout to measure (the first render, or a
// document without layout): enough to fill a tall window.
export const DEFAULT_WINDOW_ROWS = 60;

// Rows drawn beyond each edge of the view, so a fast scroll or the keyboard
// focus moving on to the next row finds it already drawn.
export const OVERSCAN_ROWS = 8;

// offsets[i] is the top of row i, offsets[rows.length] the height of them all.
export function rowOffsets(rows, heightOf) {
  const offsets = new Float64Array(rows.length + 1);
  for (let i = 0; i < rows.length; i += 1) offsets[i + 1] = offsets[i] + heightOf(rows[i]);
  return offsets;
}

// The first index i with offsets[i] >= y (strict: offsets[i] > y).
function searchOffsets(offsets, y, strict) {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle] < y || (strict && offsets[middle] === y)) low = middle + 1;
    else high = middle;
  }
  return low;
}

// The rows in view [first, end): viewTop is the top of the view in the row
// list's coordinates (negative while the list begins further down), viewHeight
// the view's height, 0 when nothing could be measured.
export function rowsInView(offsets, viewTop, viewHeight) {
  if (!(viewHeight > 0)) return { first: 0, end: 0, measured: false };
  const count = offsets.length - 1;
  const first = Math.min(count, Math.max(0, searchOffsets(offsets, Math.max(0, viewTop), true) - 1));
  const end = Math.max(first, searchOffsets(offsets, viewTop + viewHeight, false));
  return { first, end, measured: true };
}

// Which rows [start, end) to draw and the heights of the spacers around them.
export function rowWindow(offsets, view, overscan = OVERSCAN_ROWS) {
  const count = offsets.length - 1;
  let start = 0;
  let end = Math.min(count, DEFAULT_WINDOW_ROWS);
  if (view.measured) {
    start = Math.min(count, Math.max(0, view.first - overscan));
    end = Math.max(start, Math.min(count, view.end + overscan));
  }
  return { start, end, topSpace: offsets[start], bottomSpace: offsets[count] - offsets[end] };
}

// The nearest ancestor that scrolls vertically; null when the document itself does.
export function scrollParent(element) {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll' || overflowY === 'overlay') return node;
  }
  return null;
}

const sameView = (a, b) => a.first === b.first && a.end === b.end && a.measured === b.measured;

// The window of rows to draw inside the table body in bodyRef, kept up to date
// on scroll and on resize of the view. The page renders again only when a row
// enters or leaves the view, not on every scrolled pixel. A new row list (a
// re-sort, a reload, grouping) keeps the scroll position: its rows appear under
// the same view, as they did when every row was drawn.
export function useRowWindow(bodyRef, offsets, overscan = OVERSCAN_ROWS) {
  const [view, setView] = useState({ first: 0, end: 0, measured: false });
  const offsetsRef = useRef(offsets);
  offsetsRef.current = offsets;
  const updateRef = useRef(null);

  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return undefined;
    const scroller = scrollParent(body);
    const update = () => {
      const viewportTop = scroller ? scroller.getBoundingClientRect().top : 0;
      const viewHeight = scroller ? scroller.clientHeight : window.innerHeight;
      const next = rowsInView(offsetsRef.current, viewportTop - body.getBoundingClientRect().top, viewHeight);
      setView((current) => (sameView(current, next) ? current : next));
    };
    updateRef.current = update;
    const target = scroller ?? window;
    target.addEventListener('scroll', update, { passive: true });
    window.addEventListener('resize', update);
    const observer = typeof ResizeObserver === 'function' && scroller ? new ResizeObserver(update) : null;
    observer?.observe(scroller);
    return () => {
      updateRef.current = null;
      target.removeEventListener('scroll', update);
      window.removeEventListener('resize', update);
      observer?.disconnect();
    };
  }, [bodyRef]);

  // A new row list may move rows into or out of the view (or shorten the page
  // under it): measure again before the frame is drawn.
  useLayoutEffect(() => {
    updateRef.current?.();
  }, [offsets]);

  return rowWindow(offsets, view, overscan);
}
