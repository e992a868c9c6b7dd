// The heights of the material table's rows, in px, per density: the one
// source for both the stylesheet (through the custom properties the table
// carries) and the windowed body, which places rows by these numbers instead
// of measuring them. Comfortable rows stack two lines in a cell (the badge
// over the German name, the two colour names, the fill text under its bar);
// compact rows keep every cell on one line. The column menu offers the
// densities in this order, by their labels.
export const ROW_HEIGHTS = {
  compact: { label: 'Kompakt', spool: 44, group: 44 },
  comfortable: { label: 'Komfortabel', spool: 64, group: 58 },
};

export const DENSITIES = Object.keys(ROW_HEIGHTS);

export const DEFAULT_DENSITY = 'comfortable';

// A stored density, or the default for anything else.
export function densityOf(value) {
  return DENSITIES.includes(value) ? value : DEFAULT_DENSITY;
}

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
