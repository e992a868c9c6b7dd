// The rows of the material table's body: spool rows, group rows, the spacers
// that stand in for the rows outside the drawn window, and the empty state.
import { Fragment } from 'preact';
import { decimalFieldProblem, decimalFieldText, parseDecimal } from '../common/numbers.js';
import TruncatedText from '../common/TruncatedText.jsx';
import { ColorCell, FillLevel, MaterialCell, StockCell, StockStepper } from './spoolCells.jsx';
import { COLUMNS, groupLocation } from './spoolTable.js';

// The group of the spools kept in no place.
export const NO_PLACE = 'ohne Ort';

// The first column and every data column: rows that stand for the whole width
// span all of them, also while columns are hidden.
const FULL_WIDTH = 1 + COLUMNS.length;

// A column without a cell of its own shows its field's text.
function fieldCell(row, column) {
  return (
    <td>
      <TruncatedText text={row[column.field] ?? ''} />
    </td>
  );
}

// "✎", "⚖", "⧉" (Duplizieren) and "🗑" side by side; none counts as a click on the row too.
function RowActions({ spool, onOpen, onWeigh, onDuplicate, onDelete }) {
  const act = (action) => (event) => {
    event.stopPropagation();
    action();
  };
  return (
    <div class="row-actions">
      <button type="button" class="row-action" onClick={act(() => onOpen(spool))}>
        ✎
      </button>
      <button
        type="button"
        class="row-action"
        title="Wiegen"
        onClick={act(() => {
          if (spool.id !== undefined && spool.id !== null) onWeigh(spool);
        })}
      >
        ⚖
      </button>
      <button
        type="button"
        class="row-action"
        title="Duplizieren"
        aria-label="Duplizieren"
        onClick={act(() => {
          if (spool.id !== undefined && spool.id !== null) onDuplicate(spool);
        })}
      >
        ⧉
      </button>
      <button
        type="button"
        class="row-action row-action-delete"
        onClick={act(() => {
          if (spool.id !== undefined && spool.id !== null) onDelete(spool);
        })}
      >
        🗑
      </button>
    </div>
  );
}

// A place one click filters the table by; no place shows nothing (or `none`).
export function PlaceLink({ place, onPlace, none = null }) {
  if (place === null || place === undefined || place.trim() === '') return none;
  return (
    <button
      type="button"
      class="place-link"
      title={`Nur „${place}“ zeigen`}
      onClick={(event) => {
        event.stopPropagation();
        onPlace(place);
      }}
    >
      <TruncatedText text={place} />
    </button>
  );
}

function spoolRowClass(member, selected) {
  return ['spool-row', member && 'member-row', selected && 'selected-row'].filter(Boolean).join(' ');
}

// A member of a filament's group leaves the filament's cells to its group
// row; one of a place's group shows them (`ownFilament`).
export function SpoolRow({
  spool,
  shown,
  member,
  ownFilament = false,
  selected,
  onSelect,
  onOpen,
  onWeigh,
  onDuplicate,
  onDelete,
  onStep,
  onPlace,
}) {
  const filamentHidden = member && !ownFilament;
  const cells = {
    label: (
      <td class="cell-label">
        {spool.name_en ? <TruncatedText as="strong" text={spool.name_en} /> : '—'}
      </td>
    ),
    manufacturer: <td>{filamentHidden ? null : <TruncatedText text={spool.manufacturer} />}</td>,
    type: <td>{filamentHidden ? null : <MaterialCell material={spool.type} nameDe={spool.name_de} />}</td>,
    color_name: (
      <td>
        {filamentHidden ? null : (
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
      <td class="cell-stock">
        <div class="stock-with-stepper">
          <StockCell spools={spool.in_stock_spools ?? 0} refills={spool.in_stock_refills ?? 0} />
          <StockStepper spool={spool} onStep={onStep} />
        </div>
      </td>
    ),
    location: (
      <td>
        <PlaceLink place={spool.location} onPlace={onPlace} />
      </td>
    ),
    actions: (
      <td class="cell-actions">
        <RowActions spool={spool} onOpen={onOpen} onWeigh={onWeigh} onDuplicate={onDuplicate} onDelete={onDelete} />
      </td>
    ),
  };
  return (
    <tr class={spoolRowClass(member, selected)} onClick={() => onOpen(spool)}>
      <td class="cell-expand cell-select" onClick={(event) => event.stopPropagation()}>
        <input
          type="checkbox"
          aria-label={`${spool.name_en || spool.id} auswählen`}
          checked={selected}
          onChange={(event) => onSelect(spool.id, event.currentTarget.checked)}
        />
      </td>
      {shown.map((column) => (
        <Fragment key={column.id}>{cells[column.id] ?? fieldCell(spool, column)}</Fragment>
      ))}
    </tr>
  );
}

// The filament's minimum stock, stored when the field is left or Enter is
// pressed; empty removes it. Text that is no whole number is not stored: the
// field shows the stored minimum again.
function MinStockField({ group, min, onSetMin }) {
  const commit = (event) => {
    const field = event.currentTarget;
    const text = field.value.trim();
    if (decimalFieldProblem(text, { places: 0, min: 0 })) {
      field.value = decimalFieldText(min);
      return;
    }
    const value = text === '' ? 0 : parseDecimal(text);
    if (value !== (min ?? 0)) onSetMin(group.key, value);
  };
  return (
    <input
      class="min-stock-field"
      type="text"
      inputMode="numeric"
      placeholder="Min."
      title="Mindestbestand"
      aria-label="Mindestbestand"
      value={decimalFieldText(min)}
      onChange={commit}
      onKeyDown={(event) => {
        if (event.key === 'Enter') event.currentTarget.blur();
      }}
    />
  );
}

// "▶"/"▼" opens and closes a group of several spools; one of a single spool has none.
function ExpandCell({ group, expanded, onToggle }) {
  const several = group.spoolCount > 1;
  return (
    <td class="cell-expand" onClick={several ? () => onToggle(group.key) : undefined}>
      {several ? (
        <button type="button" class="expand-toggle" aria-expanded={expanded ? 'true' : 'false'}>
          {expanded ? '▼' : '▶'}
        </button>
      ) : null}
    </td>
  );
}

// The sums every group row shows, whatever it groups by.
function groupSumCells(group) {
  return {
    weight_remaining: (
      <td>
        <FillLevel remaining={group.totalWeightRemaining} total={group.totalWeightTotal} />
      </td>
    ),
    stock_total: (
      <td class="cell-stock">
        <StockCell spools={group.stockSpools} refills={group.stockRefills} spoolTitle="Spulen" refillTitle="Refills" />
      </td>
    ),
  };
}

// A group row: its toggle, then its cells in the shown columns' order; a
// column it has no cell for stays empty.
function GroupRowFrame({ kind, group, shown, expanded, onToggle, cells }) {
  return (
    <tr class={kind}>
      <ExpandCell group={group} expanded={expanded} onToggle={onToggle} />
      {shown.map((column) => (
        <Fragment key={column.id}>{cells[column.id] ?? <td />}</Fragment>
      ))}
    </tr>
  );
}

export function GroupRow({ group, shown, expanded, onToggle, min, onSetMin, onPlace }) {
  const cells = {
    label: <td />,
    manufacturer: (
      <td>
        <TruncatedText text={group.manufacturer} />
      </td>
    ),
    type: (
      <td>
        <MaterialCell material={group.material} />
      </td>
    ),
    color_name: (
      <td>
        <ColorCell color={group.color} colors={group.colors} nameEn={group.color_name_en} nameDe={group.color_name_de} />
      </td>
    ),
    ...groupSumCells(group),
    location: (
      <td>
        {group.placeCount === 1 ? <PlaceLink place={group.place} onPlace={onPlace} /> : <TruncatedText text={groupLocation(group)} />}
      </td>
    ),
    actions: (
      <td class="cell-actions">
        <MinStockField group={group} min={min} onSetMin={onSetMin} />
      </td>
    ),
  };
  return <GroupRowFrame kind="group-row" group={group} shown={shown} expanded={expanded} onToggle={onToggle} cells={cells} />;
}

export function spoolCountText(count) {
  return count === 1 ? '1 Spule' : `${count} Spulen`;
}

// A place's group row: the place and how many spools it holds, their sums;
// the filament's cells stay empty, its members show them.
export function PlaceGroupRow({ group, shown, expanded, onToggle, onPlace }) {
  const cells = {
    label: (
      <td class="cell-label">
        <TruncatedText as="strong" text={group.place ?? NO_PLACE} />{' '}
        <span class="muted small">{spoolCountText(group.spoolCount)}</span>
      </td>
    ),
    ...groupSumCells(group),
    location: (
      <td>
        <PlaceLink place={group.place} onPlace={onPlace} none="-" />
      </td>
    ),
  };
  return (
    <GroupRowFrame
      kind="group-row place-group-row"
      group={group}
      shown={shown}
      expanded={expanded}
      onToggle={onToggle}
      cells={cells}
    />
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
