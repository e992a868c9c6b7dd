// The heights of the material table's rows, in px, per density: the one
// source for both the stylesheet (through the custom properties the table
// carries) and the windowed body, which places rows by these numbers instead
// of measuring them. 79 px holds a spool row's two stacked action buttons,
// 58 px a group row's two colour names.
export const ROW_HEIGHTS = {
  regular: { spool: 79, group: 58 },
};

export const DEFAULT_DENSITY = 'regular';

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
