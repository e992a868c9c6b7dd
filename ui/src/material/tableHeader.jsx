// The header cells of the material table and its column menu.
import DensityChoice from '../settings/DensityChoice.jsx';
import { COLUMNS, isColumnShown } from './spoolTable.js';

export function SortHeader({ column, sort, onSort }) {
  if (!column.sortKey) return <th />;
  const active = sort.key === column.sortKey;
  const ariaSort = active ? (sort.direction === 'asc' ? 'ascending' : 'descending') : undefined;
  return (
    <th aria-sort={ariaSort}>
      <button type="button" class="sort-header" onClick={() => onSort(column.sortKey)}>
        {column.header}{' '}
        {active ? (
          <span class="sort-mark sort-mark-active">{sort.direction === 'asc' ? '▲' : '▼'}</span>
        ) : (
          <span class="sort-mark">⇅</span>
        )}
      </button>
    </th>
  );
}

export function ColumnMenu({ visibleColumns, onToggle, density, onDensityChange, onClose }) {
  return (
    <>
      <div class="column-menu-backdrop" data-testid="column-menu-backdrop" onClick={onClose} />
      <div class="column-menu" role="group" aria-labelledby="column-menu-title">
        <div id="column-menu-title" class="column-menu-title">
          Spalten anzeigen
        </div>
        {COLUMNS.map((column) => (
          <label class="column-menu-item">
            <input
              type="checkbox"
              aria-label={column.menuLabel}
              checked={isColumnShown(visibleColumns, column.id)}
              onChange={() => onToggle(column.id)}
            />
            {column.menuLabel}
            {/* The column's title in the table, where it reads otherwise. */}
            {column.header && column.header !== column.menuLabel && (
              <span class="column-menu-header">„{column.header}“</span>
            )}
          </label>
        ))}
        <DensityChoice density={density} onChange={onDensityChange} />
      </div>
    </>
  );
}
