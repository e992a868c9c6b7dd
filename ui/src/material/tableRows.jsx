// The rows of the material table's body: spool rows, group rows, the spacers
// that stand in for the rows outside the drawn window, and the empty state.
import { Fragment } from 'preact';
import { ColorCell, FillLevel, MaterialBadge, StockCell } from './spoolCells.jsx';
import { groupLocation } from './spoolTable.js';

// The first column and the eight data columns: rows that stand for the whole
// width span all of them, also while columns are hidden.
const FULL_WIDTH = 9;

export function SpoolRow({ spool, shown, member, onOpen, onWeigh, onDelete }) {
  const cells = {
    label: <td class="cell-label">{spool.name_en ? <strong>{spool.name_en}</strong> : '—'}</td>,
    manufacturer: <td>{member ? null : spool.manufacturer}</td>,
    type: (
      <td>
        {member ? null : (
          <>
            <MaterialBadge material={spool.type} />
            {spool.name_de ? <div class="material-name-de">{spool.name_de}</div> : null}
          </>
        )}
      </td>
    ),
    color_name: (
      <td>
        {member ? null : (
          <ColorCell color={spool.color} colors={spool.colors} nameEn={spool.color_name_en} nameDe={spool.color_name_de} />
        )}
      </td>
    ),
    weight_remaining: (
      <td>
        <FillLevel remaining={spool.weight_remaining} total={spool.weight_total} />
      </td>
    ),
    stock_total: (
      <td>
        <StockCell spools={spool.in_stock_spools ?? 0} refills={spool.in_stock_refills ?? 0} />
      </td>
    ),
    location: <td>{spool.location}</td>,
    actions: (
      <td class="cell-actions">
        <button
          type="button"
          class="row-action"
          onClick={(event) => {
            event.stopPropagation();
            onOpen(spool);
          }}
        >
          ✎
        </button>
        <button
          type="button"
          class="row-action"
          title="Wiegen"
          onClick={(event) => {
            event.stopPropagation();
            if (spool.id !== undefined && spool.id !== null) onWeigh(spool);
          }}
        >
          ⚖
        </button>
        <button
          type="button"
          class="row-action row-action-delete"
          onClick={(event) => {
            event.stopPropagation();
            if (spool.id !== undefined && spool.id !== null) onDelete(spool);
          }}
        >
          🗑
        </button>
      </td>
    ),
  };
  return (
    <tr class={member ? 'spool-row member-row' : 'spool-row'} onClick={() => onOpen(spool)}>
      <td class="cell-expand" />
      {shown.map((column) => (
        <Fragment key={column.id}>{cells[column.id]}</Fragment>
      ))}
    </tr>
  );
}

export function GroupRow({ group, shown, expanded, onToggle }) {
  const several = group.spools.length > 1;
  const spools = group.spools.reduce((sum, s) => sum + (s.in_stock_spools ?? 0), 0);
  const refills = group.spools.reduce((sum, s) => sum + (s.in_stock_refills ?? 0), 0);
  const cells = {
    label: <td />,
    manufacturer: <td>{group.manufacturer}</td>,
    type: (
      <td>
        <MaterialBadge material={group.material} />
      </td>
    ),
    color_name: (
      <td>
        <ColorCell color={group.color} colors={group.colors} nameEn={group.color_name_en} nameDe={group.color_name_de} />
      </td>
    ),
    weight_remaining: (
      <td>
        <FillLevel remaining={group.totalWeightRemaining} total={group.totalWeightTotal} />
      </td>
    ),
    stock_total: (
      <td>
        <StockCell spools={spools} refills={refills} spoolTitle="Spulen" refillTitle="Refills" />
      </td>
    ),
    location: <td>{groupLocation(group)}</td>,
    actions: <td />,
  };
  return (
    <tr class="group-row">
      <td class="cell-expand" onClick={several ? () => onToggle(group.key) : undefined}>
        {several ? (
          <button type="button" class="expand-toggle" aria-expanded={expanded ? 'true' : 'false'}>
            {expanded ? '▼' : '▶'}
          </button>
        ) : null}
      </td>
      {shown.map((column) => (
        <Fragment key={column.id}>{cells[column.id]}</Fragment>
      ))}
    </tr>
  );
}

// Stands in for the rows above or below the drawn window.
export function SpacerRow({ height }) {
  if (height <= 0) return null;
  return (
    <tr class="spacer-row" aria-hidden="true" style={{ height: `${height}px` }}>
      <td colSpan={FULL_WIDTH} />
    </tr>
  );
}

export function EmptyRow({ text }) {
  return (
    <tr>
      <td class="empty-state" colSpan={FULL_WIDTH}>
        {text}
      </td>
    </tr>
  );
}
