// The heights of the material table's rows, in px, per density: the one
// source for both the stylesheet (through the custom properties the table
// carries) and the windowed body, which places rows by these numbers instead
// of measuring them. Comfortable rows stack two lines in a cell (the badge
// over the German name, the two colour names, the fill text under its bar);
// compact rows keep every cell on one line. The densities, their labels and
// the default are those settings.json keeps (settings/tableSettings.js).
import { DEFAULT_DENSITY } from '../settings/tableSettings.js';

export const ROW_HEIGHTS = {
  compact: { spool: 44, group: 44 },
  comfortable: { spool: 64, group: 58 },
};

// The custom properties MaterialPage.css sizes the rows with.
export function rowHeightProperties(density = DEFAULT_DENSITY) {
  const heights = ROW_HEIGHTS[density];
  return {
    '--spool-row-height': `${heights.spool}px`,
    '--group-row-height': `${heights.group}px`,
  };
}

// The height of one row of the windowed list (a spool row or a group row).
export function rowHeightOf(density = DEFAULT_DENSITY) {
  const heights = ROW_HEIGHTS[density];
  return (row) => heights[row.kind];
}
