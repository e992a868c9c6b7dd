// The inventory table: filtering, sorting, grouping, column choice, stock
// counts and minimums, and creating, editing, duplicating and deleting spools
// through the editor. A long inventory (spoolWindow.js) is not loaded: the
// backend filters, sorts and groups it and answers the rows in view.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { ask } from '../api/dialogs.js';
import { getMinStocks, getRestockList, setMinStock } from '../api/restock.js';
import { deleteSpool, duplicateSpool, getInventorySummary, getSpool, getSpoolRows, getSpools, setStock } from '../api/spools.js';
import { confirmAndDelete } from '../common/confirmAndDelete.js';
import { quotedErrorText } from '../common/errorText.js';
import { filamentKey } from '../common/filamentKey.js';
import { rowOffsets, useRowWindow } from '../common/windowedRows.js';
import { WeighDialog } from '../editor/RemainingDialogs.jsx';
import { saveSpoolForm } from '../editor/saveSpoolForm.js';
import SpoolEditor from '../editor/SpoolEditor.jsx';
import ExchangeActions from '../settings/ExchangeActions.jsx';
import { loadSettings, saveSettings } from '../settings/settingsFile.js';
import { DEFAULT_DENSITY, densityOf, rowHeightOf, rowHeightProperties } from './rowHeights.js';
import { isWindowed, windowOffsets } from './spoolWindow.js';
import { useWindowRequests, windowSignature } from './useWindowRequests.js';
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
import LabelSheet from './LabelSheet.jsx';
import RestockPanel from './RestockPanel.jsx';
import { filterCountText, filterSpools, scannedSpoolId, searchTexts } from './spoolFilter.js';
import { ColumnMenu, SortHeader } from './tableHeader.jsx';
import { EmptyRow, GroupRow, SpacerRow, SpoolRow } from './tableRows.jsx';
import './MaterialPage.css';

const EMPTY_TEXT = 'Keine Spulen vorhanden. Füge eine neue Spule hinzu!';
const SCAN_PAUSE_MS = 400;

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
  const [query, setQuery] = useState('');
  const [minimums, setMinimums] = useState(() => new Map());
  const [restock, setRestock] = useState([]);
  const [restockOpen, setRestockOpen] = useState(false);
  const [selected, setSelected] = useState(() => new Set());
  const [labelsOpen, setLabelsOpen] = useState(false);
  // A long inventory: the window of rows held, and a count of the changes
  // made since, each of which asks for the window again.
  const [windowed, setWindowed] = useState(false);
  const [held, setHeld] = useState(null);
  const [version, setVersion] = useState(0);
  // The chosen spools of a long inventory, by id, as their rows showed them;
  // and the spools "alle auswählen" took: {query, ids}.
  const chosenById = useRef(new Map());
  const [allTaken, setAllTaken] = useState(null);

  // The minimums and the list follow every change of a stock or a minimum;
  // a failure leaves what was shown.
  const loadRestock = async () => {
    try {
      const [stored, list] = await Promise.all([getMinStocks(), getRestockList()]);
      if (Array.isArray(stored)) setMinimums(new Map(stored.map((entry) => [entry.key, entry.min])));
      if (Array.isArray(list)) setRestock(list);
    } catch (error) {
      console.error('Fehler beim Laden des Mindestbestands:', error);
    }
  };

  // Resolves to the loaded list, or null after reporting a failure or when
  // the inventory is long (the window is asked for again instead); the
  // minimums and the restock list are loaded with it either way.
  const loadSpools = async () => {
    let loaded = null;
    try {
      const summary = await getInventorySummary();
      if (isWindowed(summary?.spools)) {
        setWindowed(true);
        setSpools([]);
        setVersion((count) => count + 1);
      } else {
        const list = await getSpools();
        if (Array.isArray(list)) {
          setWindowed(false);
          setHeld(null);
          setSpools(list);
          loaded = list;
        }
      }
    } catch (error) {
      console.error('Fehler beim Laden der Spulen:', error);
      window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
    }
    await loadRestock();
    return loaded;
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
  // The search texts once per load; a keystroke only filters the sorted list.
  const texts = useMemo(() => searchTexts(spools), [spools]);
  const filtered = useMemo(() => filterSpools(sorted, texts, query), [sorted, texts, query]);
  const groups = useMemo(() => (grouped ? groupSpools(filtered) : null), [grouped, filtered]);
  const rows = useMemo(
    () => (groups ? groupedRows(groups, expandedGroups) : listRows(filtered)),
    [groups, filtered, expandedGroups],
  );
  const offsets = useMemo(() => {
    if (!windowed) return rowOffsets(rows, rowHeightOf(density));
    const heightOf = rowHeightOf(density);
    return held ? windowOffsets(held.total, held.open, held.grouped, (kind) => heightOf({ kind })) : new Float64Array(1);
  }, [windowed, held, rows, density]);
  const bodyRef = useRef(null);
  const drawn = useRowWindow(bodyRef, offsets);
  const windowView = {
    sort,
    filter: query,
    grouped,
    expanded: grouped ? [...expandedGroups] : [],
  };
  useWindowRequests({ active: windowed, view: windowView, version, drawn, held, onAnswer: setHeld });
  // Busy while the rows shown are not yet those of the current sort, filter or data.
  const busy = windowed && held?.signature !== windowSignature(windowView, version);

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
    const stored = windowed ? await getSpool(spool.id).catch(() => null) : list?.find((candidate) => candidate.id === spool.id);
    if (stored) setEditing(stored);
  };

  // A scanned label opens its spool and empties the filter. A scanner types
  // the label key by key, so "trolvin:spool:1" may be on its way to
  // "trolvin:spool:12": it opens at Enter or when the typing pauses.
  const scanTimer = useRef(null);
  useEffect(() => () => clearTimeout(scanTimer.current), []);
  const openScanned = (text) => {
    clearTimeout(scanTimer.current);
    const id = scannedSpoolId(text);
    if (windowed && id !== null) {
      getSpool(id).then(
        (scanned) => {
          setQuery('');
          openEditor(scanned);
        },
        () => {},
      );
      return true;
    }
    const scanned = id === null ? undefined : spools.find((spool) => spool.id === id);
    if (!scanned) return false;
    setQuery('');
    openEditor(scanned);
    return true;
  };
  const typeQuery = (text) => {
    setQuery(text);
    clearTimeout(scanTimer.current);
    if (scannedSpoolId(text) !== null) scanTimer.current = setTimeout(() => openScanned(text), SCAN_PAUSE_MS);
  };

  const heldSpool = (id) => held?.rows.find((row) => row.kind === 'spool' && row.spool.id === id)?.spool;
  const select = (id, on) => {
    if (windowed && on && heldSpool(id)) chosenById.current.set(id, heldSpool(id));
    setSelected((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  };
  // "alle auswählen" takes the spools the filter shows, or lets them go when
  // all are chosen. A long inventory asks the backend which they are.
  const allShownSelected = windowed
    ? allTaken !== null &&
      allTaken.query === query &&
      allTaken.ids.length > 0 &&
      allTaken.ids.length === held?.shown &&
      allTaken.ids.every((id) => selected.has(id))
    : filtered.length > 0 && filtered.every((spool) => selected.has(spool.id));
  const chooseAll = (shownSpools) =>
    setSelected((current) => {
      const next = new Set(current);
      for (const spool of shownSpools) {
        if (allShownSelected) next.delete(spool.id);
        else next.add(spool.id);
      }
      return next;
    });
  const selectAllShown = async () => {
    if (!windowed) {
      chooseAll(filtered);
      return;
    }
    if (allShownSelected) {
      chooseAll(allTaken.ids.map((id) => ({ id })));
      return;
    }
    try {
      const answer = await getSpoolRows({ ...windowView, grouped: false, expanded: [], offset: 0, limit: held?.shown ?? 0 });
      const shownSpools = answer.rows.map((row) => row.spool);
      for (const spool of shownSpools) chosenById.current.set(spool.id, spool);
      chooseAll(shownSpools);
      setAllTaken({ query, ids: shownSpools.map((spool) => spool.id) });
    } catch (error) {
      console.error('Fehler beim Laden der Spulen:', error);
      window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
    }
  };
  const chosenSpools = windowed
    ? [...selected].map((id) => chosenById.current.get(id)).filter((spool) => spool !== undefined)
    : spools.filter((spool) => selected.has(spool.id));

  // A long inventory asks for its window again: the new stock may move the row.
  const replaceSpool = (saved) => {
    if (windowed) setVersion((count) => count + 1);
    else setSpools((list) => list.map((spool) => (spool.id === saved.id ? saved : spool)));
  };

  const stepStock = async (spool, field, count) => {
    const next = { in_stock_spools: spool.in_stock_spools ?? 0, in_stock_refills: spool.in_stock_refills ?? 0, [field]: count };
    try {
      replaceSpool(await setStock(spool.id, next.in_stock_spools, next.in_stock_refills));
    } catch (error) {
      console.error('Fehler beim Ändern des Bestands:', error);
      window.alert('Fehler beim Ändern des Bestands: ' + quotedErrorText(error));
      return;
    }
    await loadRestock();
  };

  const storeMinimum = async (key, min) => {
    try {
      await setMinStock(key, min);
    } catch (error) {
      console.error('Fehler beim Speichern des Mindestbestands:', error);
      window.alert('Fehler beim Speichern des Mindestbestands: ' + quotedErrorText(error));
    }
    await loadRestock();
  };

  const duplicate = async (spool) => {
    let copy;
    try {
      copy = await duplicateSpool(spool.id);
    } catch (error) {
      console.error('Fehler beim Duplizieren:', error);
      window.alert('Fehler beim Duplizieren: ' + quotedErrorText(error));
      return;
    }
    await loadSpools();
    openEditor(copy);
  };

  const askAndDelete = async (spool) => {
    const deleted = await confirmAndDelete({
      ask,
      question: 'Möchtest du diese Spule wirklich löschen?',
      title: 'Spule löschen',
      remove: () => deleteSpool(spool.id),
    });
    if (deleted) await loadSpools();
  };

  // The rows to draw: a slice of the sorted list, or of the held window where
  // it covers the rows in view (a window on its way leaves the rest to the spacers).
  let drawnRows = rows.slice(drawn.start, drawn.end);
  let space = { above: drawn.topSpace, below: drawn.bottomSpace };
  if (windowed) {
    const total = offsets.length - 1;
    const first = held ? Math.min(Math.max(drawn.start, held.offset), total) : 0;
    const last = held ? Math.max(first, Math.min(drawn.end, held.offset + held.rows.length)) : 0;
    drawnRows = held ? held.rows.slice(first - held.offset, last - held.offset) : [];
    space = { above: offsets[first], below: offsets[total] - offsets[last] };
  }
  const empty = windowed ? held?.spools === 0 : spools.length === 0;

  let body;
  if (empty) {
    body = <EmptyRow text={EMPTY_TEXT} />;
  } else {
    body = (
      <>
        <SpacerRow key="space-above" height={space.above} />
        {drawnRows.map((row) =>
          row.kind === 'group' ? (
            <GroupRow
              key={row.key}
              group={row.group}
              shown={shown}
              expanded={row.expanded}
              onToggle={toggleGroup}
              min={minimums.get(row.group.key)}
              onSetMin={storeMinimum}
            />
          ) : (
            <SpoolRow
              key={row.key}
              spool={row.spool}
              shown={shown}
              member={row.member}
              selected={selected.has(row.spool.id)}
              onSelect={select}
              onOpen={openEditor}
              onWeigh={setWeighing}
              onDuplicate={duplicate}
              onDelete={askAndDelete}
              onStep={stepStock}
            />
          ),
        )}
        <SpacerRow key="space-below" height={space.below} />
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
        <button type="button" class="material-button" disabled={chosenSpools.length === 0} onClick={() => setLabelsOpen(true)}>
          🏷 Etiketten drucken ({chosenSpools.length})
        </button>
        <button
          type="button"
          class={restockOpen ? 'material-button pressed' : 'material-button'}
          aria-pressed={restockOpen ? 'true' : 'false'}
          onClick={() => setRestockOpen(!restockOpen)}
        >
          🛒 Nachkaufen ({restock.length})
        </button>
        <button type="button" class="material-button material-button-primary" onClick={() => openEditor(null)}>
          + Neue Spule
        </button>
      </div>

      <div class="material-filter">
        <input
          type="search"
          class="material-filter-field"
          data-page-filter
          aria-label="Spulen filtern"
          placeholder="Filtern: Label, Hersteller, Material, Farbe, Ort, Nr. …"
          value={query}
          onInput={(event) => typeQuery(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              clearTimeout(scanTimer.current);
              setQuery('');
            } else if (event.key === 'Enter' && openScanned(event.currentTarget.value)) {
              event.preventDefault();
            }
          }}
        />
        <span class="material-filter-count" role="status">
          {windowed ? (held ? filterCountText(held.shown, held.spools) : '') : filterCountText(filtered.length, spools.length)}
        </span>
      </div>

      {restockOpen && <RestockPanel entries={restock} onClose={() => setRestockOpen(false)} />}

      <table class={`material-table density-${density}`} style={rowHeightProperties(density)}>
        <colgroup>
          <col style={{ width: '40px' }} />
          {shown.map((column) => (
            <col key={column.id} style={column.width ? { width: column.width } : undefined} />
          ))}
        </colgroup>
        <thead>
          <tr>
            <th class="cell-select">
              <input type="checkbox" aria-label="alle auswählen" checked={allShownSelected} onChange={selectAllShown} />
            </th>
            {shown.map((column) => (
              <SortHeader key={column.id} column={column} sort={sort} onSort={(key) => setSort((current) => nextSort(current, key))} />
            ))}
          </tr>
        </thead>
        <tbody ref={bodyRef} aria-busy={busy ? 'true' : undefined}>
          {body}
        </tbody>
      </table>

      {labelsOpen && <LabelSheet spools={chosenSpools} onClose={() => setLabelsOpen(false)} />}
      {editorOpen && (
        <SpoolEditor
          spoolToEdit={editing}
          minStock={editing ? minimums.get(filamentKey(editing)) : undefined}
          onSave={saveForm}
          onClose={closeEditor}
          onRemainingChanged={remainingChanged}
        />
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
