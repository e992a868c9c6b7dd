// The inventory table: sorting, grouping, column choice, and creating,
// editing and deleting spools through the editor.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { ask } from '../api/dialogs.js';
import { deleteSpool, getSpools } from '../api/spools.js';
import { quotedErrorText } from '../common/errorText.js';
import { rowOffsets, useRowWindow } from '../common/windowedRows.js';
import { WeighDialog } from '../editor/RemainingDialogs.jsx';
import { saveSpoolForm } from '../editor/saveSpoolForm.js';
import SpoolEditor from '../editor/SpoolEditor.jsx';
import ExchangeActions from '../settings/ExchangeActions.jsx';
import { loadSettings, saveSettings } from '../settings/settingsFile.js';
import { DEFAULT_DENSITY, densityOf, rowHeightOf, rowHeightProperties } from './rowHeights.js';
import {
  allColumnsVisible,
  COLUMN_IDS,
  COLUMNS,
  groupedRows,
  groupSpools,
  isColumnShown,
  listRows,
  nextSort,
  sortSpools,
  visibleColumnsFrom,
} from './spoolTable.js';
import { ColumnMenu, SortHeader } from './tableHeader.jsx';
import { EmptyRow, GroupRow, SpacerRow, SpoolRow } from './tableRows.jsx';
import './MaterialPage.css';

const EMPTY_TEXT = 'Keine Spulen vorhanden. Füge eine neue Spule hinzu!';

export default function MaterialPage() {
  const [spools, setSpools] = useState([]);
  const [sort, setSort] = useState({ key: 'manufacturer', direction: 'asc' });
  const [visibleColumns, setVisibleColumns] = useState(allColumnsVisible);
  const [density, setDensity] = useState(DEFAULT_DENSITY);
  const [settingsLoaded, setSettingsLoaded] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [grouped, setGrouped] = useState(false);
  const [expandedGroups, setExpandedGroups] = useState(() => new Set());
  const [editorOpen, setEditorOpen] = useState(false);
  const [editing, setEditing] = useState(null);
  const [weighing, setWeighing] = useState(null);

  // Resolves to the loaded list, or null after reporting a failure.
  const loadSpools = async () => {
    try {
      const list = await getSpools();
      if (!Array.isArray(list)) return null;
      setSpools(list);
      return list;
    } catch (error) {
      console.error('Fehler beim Laden der Spulen:', error);
      window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
      return null;
    }
  };

  useEffect(() => {
    (async () => {
      try {
        const settings = await loadSettings();
        setVisibleColumns((current) => visibleColumnsFrom(settings, current));
        setDensity(densityOf(settings?.tables?.material?.density));
        await loadSpools();
      } catch (error) {
        console.error('Failed to init data:', error);
      } finally {
        setSettingsLoaded(true);
      }
    })();
  }, []);

  // The column choice and the density are written after the load and after every change.
  useEffect(() => {
    if (!settingsLoaded) return;
    const ordered = Object.fromEntries(COLUMN_IDS.map((id) => [id, visibleColumns[id]]));
    saveSettings({ tables: { material: { visibleColumns: ordered, density } } });
  }, [settingsLoaded, visibleColumns, density]);

  const shown = useMemo(() => COLUMNS.filter((column) => isColumnShown(visibleColumns, column.id)), [visibleColumns]);
  // Sorted and grouped once per change of the list, the sort or the mode; a
  // scroll only takes another slice of these rows.
  const sorted = useMemo(() => sortSpools(spools, sort), [spools, sort]);
  const groups = useMemo(() => (grouped ? groupSpools(sorted) : null), [grouped, sorted]);
  const rows = useMemo(
    () => (groups ? groupedRows(groups, expandedGroups) : listRows(sorted)),
    [groups, sorted, expandedGroups],
  );
  const offsets = useMemo(() => rowOffsets(rows, rowHeightOf(density)), [rows, density]);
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

  // An edited record keeps its remaining weight; a new spool starts full.
  const saveForm = async (form) => {
    if (!(await saveSpoolForm(form, editing))) return;
    await loadSpools();
    closeEditor();
  };

  // A weigh-in or correction in the open editor: the editor goes on with the
  // stored record, so that its save keeps the new remaining weight.
  const remainingChanged = async (spool) => {
    const list = await loadSpools();
    const stored = list?.find((candidate) => candidate.id === spool.id);
    if (stored) setEditing(stored);
  };

  const askAndDelete = async (spool) => {
    let confirmed;
    try {
      confirmed = await ask('Möchtest du diese Spule wirklich löschen?', { title: 'Spule löschen', kind: 'warning' });
    } catch (error) {
      console.error('Fehler beim Löschen:', error);
      return;
    }
    if (!confirmed) return;
    try {
      await deleteSpool(spool.id);
    } catch (error) {
      console.error('Fehler beim Löschen:', error);
      window.alert('Fehler beim Löschen: ' + quotedErrorText(error));
      return;
    }
    await loadSpools();
  };

  let body;
  if (spools.length === 0) {
    body = <EmptyRow text={EMPTY_TEXT} />;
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
              onWeigh={setWeighing}
              onDelete={askAndDelete}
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
            <ColumnMenu
              visibleColumns={visibleColumns}
              onToggle={toggleColumn}
              density={density}
              onDensityChange={setDensity}
              onClose={() => setMenuOpen(false)}
            />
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
        <ExchangeActions onImported={loadSpools} />
        <button type="button" class="material-button material-button-primary" onClick={() => openEditor(null)}>
          + Neue Spule
        </button>
      </div>

      <table class={`material-table density-${density}`} style={rowHeightProperties(density)}>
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

      {editorOpen && (
        <SpoolEditor spoolToEdit={editing} onSave={saveForm} onClose={closeEditor} onRemainingChanged={remainingChanged} />
      )}
      {weighing && (
        <WeighDialog
          spool={weighing}
          onClose={() => setWeighing(null)}
          onDone={async () => {
            setWeighing(null);
            await loadSpools();
          }}
        />
      )}
    </div>
  );
}
