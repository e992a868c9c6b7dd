// A long inventory's material table is filtered, sorted and grouped by the
// backend, which answers only a window of its rows (get_spool_rows); the page
// works out the table's full height from the row count and the open groups,
// and asks again whenever the rows in view leave the window it holds.

// Above this many spools the page asks for windows instead of the list.
export const WINDOWED_ABOVE = 20000;

// Rows asked for beyond each edge of the drawn ones: a scroll of this many
// rows needs no new answer. Grouping costs the backend the whole table at
// every question (about half a second at 100,000 spools), so a grouped
// window reaches further.
export const WINDOW_MARGIN = 120;
export const GROUPED_WINDOW_MARGIN = 600;

export function isWindowed(spoolCount) {
  return spoolCount > WINDOWED_ABOVE;
}

// offsets[i] is the top of row i (as rowOffsets gives for the whole list):
// every row is a spool row in the list, a group row in the grouped table
// except the member rows of the open groups ({row, members}: the group's row
// and how many member rows follow it).
export function windowOffsets(total, open, grouped, heights) {
  const offsets = new Float64Array(total + 1);
  const memberRows = new Uint8Array(total);
  if (grouped) {
    for (const group of open) memberRows.fill(1, group.row + 1, Math.min(total, group.row + 1 + group.members));
  }
  for (let i = 0; i < total; i += 1) {
    const kind = !grouped || memberRows[i] ? 'spool' : 'group';
    offsets[i + 1] = offsets[i] + heights(kind);
  }
  return offsets;
}

// The rows to ask for so that [start, end) and a margin either side are held.
export function windowRequest(start, end, margin = WINDOW_MARGIN) {
  const offset = Math.max(0, start - margin);
  return { offset, limit: end + margin - offset };
}

// Whether the held window has every row of [start, end) that exists.
export function holdsRows(held, start, end) {
  if (!held) return false;
  const last = Math.min(end, held.total);
  return start >= held.offset && last <= held.offset + held.rows.length;
}

// The backend's rows as the table's row objects (listRows, groupedRows); `by`:
// what the groups were asked to gather spools by.
export function tableRows(rows, by = 'filament') {
  return rows.map((row) =>
    row.kind === 'group'
      ? { kind: 'group', key: `g${row.group.key}`, group: row.group, expanded: row.expanded, by }
      : { kind: 'spool', key: `s${row.spool.id}`, spool: row.spool, member: row.member, ...(row.member ? { by } : {}) },
  );
}
