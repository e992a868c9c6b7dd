// The inventory table: sorting, grouping, column choice, and creating,
// editing and deleting spools through the editor.
import { Fragment } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { ask, invoke } from './bridge.js';
import { loadSettings, saveSettings } from './settings.js';
import SpoolEditor from './SpoolEditor.jsx';
import { formToSpool } from './spoolForm.js';
import { ColorCell, FillLevel, MaterialBadge, StockCell } from './spoolCells.jsx';
import {
  allColumnsVisible,
  COLUMN_IDS,
  COLUMNS,
  groupedRows,
  groupLocation,
  groupSpools,
  isColumnShown,
  listRows,
  nextSort,
  sortSpools,
  visibleColumnsFrom,
} from './spoolTable.js';
import { rowOffsets, useRowWindow } from './windowedRows.js';
import './MaterialPage.css';

const EMPTY_TEXT = 'Keine Spulen vorhanden. Füge eine neue Spule hinzu!';

// The fixed heights of .spool-row and .group-row in MaterialPage.css: the
// window of drawn rows is computed from them.
const ROW_HEIGHTS = { spool: 79, group: 58 };
const rowHeight = (row) => ROW_HEIGHTS[row.kind];

function jsonText(error) {
  return JSON.stringify(error);
}

function SortHeader({ column, sort, onSort }) {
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

function ColumnMenu({ visibleColumns, onToggle, onClose }) {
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
              checked={isColumnShown(visibleColumns, column.id)}
              onChange={() => onToggle(column.id)}
            />
            {column.menuLabel}
          </label>
        ))}
      </div>
    </>
  );
}

function SpoolRow({ spool, shown, member, onOpen, onDelete }) {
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

function GroupRow({ group, shown, expanded, onToggle }) {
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
function SpacerRow({ height }) {
  if (height <= 0) return null;
  return (
    <tr class="spacer-row" aria-hidden="true" style={{ height: `${height}px` }}>
      <td colSpan={9} />
    </tr>
  );
}

export default function MaterialPage() {
  const [spools, setSpools] = useState([]);
  const [sort, setSort] = useState({ key: 'manufacturer', direction: 'asc' });
  const [visibleColumns, setVisibleColumns] = useState(allColumnsVisible);
  const [settingsLoaded, setSettingsLoaded] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [grouped, setGrouped] = useState(false);
  const [expandedGroups, setExpandedGroups] = useState(() => new Set());
  const [editorOpen, setEditorOpen] = useState(false);
  const [editing, setEditing] = useState(null);

  const loadSpools = async () => {
    try {
      const list = await invoke('get_spools');
      if (Array.isArray(list)) setSpools(list);
    } catch (error) {
      console.error('Fehler beim Laden der Spulen:', error);
      window.alert('Fehler beim Laden der Daten: ' + jsonText(error));
    }
  };

  useEffect(() => {
    (async () => {
      try {
        const settings = await loadSettings();
        setVisibleColumns((current) => visibleColumnsFrom(settings, current));
        await loadSpools();
      } catch (error) {
        console.error('Failed to init data:', error);
      } finally {
        setSettingsLoaded(true);
      }
    })();
  }, []);

  // The column choice is written after the load and after every change.
  useEffect(() => {
    if (!settingsLoaded) return;
    const ordered = Object.fromEntries(COLUMN_IDS.map((id) => [id, visibleColumns[id]]));
    saveSettings({ tables: { material: { visibleColumns: ordered } } });
  }, [settingsLoaded, visibleColumns]);

  const shown = useMemo(() => COLUMNS.filter((column) => isColumnShown(visibleColumns, column.id)), [visibleColumns]);
  // Sorted and grouped once per change of the list, the sort or the mode; a
  // scroll only takes another slice of these rows.
  const sorted = useMemo(() => sortSpools(spools, sort), [spools, sort]);
  const groups = useMemo(() => (grouped ? groupSpools(sorted) : null), [grouped, sorted]);
  const rows = useMemo(
    () => (groups ? groupedRows(groups, expandedGroups) : listRows(sorted)),
    [groups, sorted, expandedGroups],
  );
  const offsets = useMemo(() => rowOffsets(rows, rowHeight), [rows]);
  const bodyRef = useRef(null);
  const drawn = useRowWindow(bodyRef, offsets);

  const toggleColumn = (id) =>
    setVisibleColumns((current) => ({ ...current, [id]: !isColumnShown(current, id) }));
  const toggleGroup = (key) =>
    setExpandedGroups((current) => {
      const next = new Set(current);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  const openEditor = (spool) => {
    setEditing(spool);
    setEditorOpen(true);
  };
  const closeEditor = () => {
    setEditorOpen(false);
    setEditing(null);
  };

  const saveForm = async (form) => {
    const spool = formToSpool(form, editing);
    try {
      await invoke('save_spool', { spool });
    } catch (error) {
      console.error('Fehler beim Speichern:', error);
      window.alert('Fehler beim Speichern: ' + jsonText(error));
      return;
    }
    await loadSpools();
    closeEditor();
  };

  const deleteSpool = async (spool) => {
    let confirmed;
    try {
      confirmed = await ask('Möchtest du diese Spule wirklich löschen?', { title: 'Spule löschen', kind: 'warning' });
    } catch (error) {
      console.error('Fehler beim Löschen:', error);
      return;
    }
    if (!confirmed) return;
    try {
      await invoke('delete_spool', { id: spool.id });
    } catch (error) {
      console.error('Fehler beim Löschen:', error);
      window.alert('Fehler beim Löschen: ' + jsonText(error));
      return;
    }
    await loadSpools();
  };

  let body;
  if (spools.length === 0) {
    body = (
      <tr>
        <td class="empty-state" colSpan={9}>
          {EMPTY_TEXT}
        </td>
      </tr>
    );
  } else {
    body = (
      <>
        <SpacerRow key="space-above" height={drawn.topSpace} />
        {rows.slice(drawn.start, drawn.end).map((row) =>
          row.kind === 'group' ? (
            <GroupRow key={row.key} group={row.group} shown={shown} expanded={row.expanded} onToggle={toggleGroup} />
          ) : (
            <SpoolRow
              key={row.key}
              spool={row.spool}
              shown={shown}
              member={row.member}
              onOpen={openEditor}
              onDelete={deleteSpool}
            />
          ),
        )}
        <SpacerRow key="space-below" height={drawn.bottomSpace} />
      </>
    );
  }

  return (
    <div class="material-page">
      <div class="material-header">
        <h1>Materialverwaltung</h1>
        <div class="material-view-controls">
          <button
            type="button"
            class="material-button"
            aria-expanded={menuOpen ? 'true' : 'false'}
            onClick={() => setMenuOpen(!menuOpen)}
          >
            👁 Ansicht
          </button>
          {menuOpen && (
            <ColumnMenu visibleColumns={visibleColumns} onToggle={toggleColumn} onClose={() => setMenuOpen(false)} />
          )}
          <button
            type="button"
            class={grouped ? 'material-button pressed' : 'material-button'}
            aria-pressed={grouped ? 'true' : 'false'}
            onClick={() => setGrouped(!grouped)}
          >
            {grouped ? '☰ Liste' : '◫ Gruppieren'}
          </button>
        </div>
        <button type="button" class="material-button material-button-primary" onClick={() => openEditor(null)}>
          + Neue Spule
        </button>
      </div>

      <table class="material-table">
        <colgroup>
          <col style={{ width: '40px' }} />
          {shown.map((column) => (
            <col key={column.id} style={column.width ? { width: column.width } : undefined} />
          ))}
        </colgroup>
        <thead>
          <tr>
            <th />
            {shown.map((column) => (
              <SortHeader key={column.id} column={column} sort={sort} onSort={(key) => setSort((current) => nextSort(current, key))} />
            ))}
          </tr>
        </thead>
        <tbody ref={bodyRef}>{body}</tbody>
      </table>

      {editorOpen && <SpoolEditor spool={editing} onSave={saveForm} onClose={closeEditor} />}
    </div>
  );
}
