// The inventory table: filtering, sorting, grouping, column choice, stock
// counts and minimums, and creating, editing, duplicating and deleting spools
// through the editor. A long inventory (spoolWindow.js) is not loaded: the
// backend filters, sorts and groups it and answers the rows in view. Its
// concerns are hooks of their own: the data (useInventory), the column choice
// and row height (useTableSettings), the grouping (useGrouping), the window of
// rows (useTableWindow) and the chosen spools (useSelection).
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { ask } from '../api/dialogs.js';
import { setMinStock } from '../api/restock.js';
import { deleteSpool, duplicateSpool, getSpool, setStock } from '../api/spools.js';
import { confirmAndDelete } from '../common/confirmAndDelete.js';
import { quotedErrorText } from '../common/errorText.js';
import { filamentKey } from '../common/filamentKey.js';
import { WeighDialog } from '../editor/RemainingDialogs.jsx';
import { saveSpoolForm } from '../editor/saveSpoolForm.js';
import SpoolEditor from '../editor/SpoolEditor.jsx';
import { rowHeightProperties } from './rowHeights.js';
import { groupedRows, groupSpoolsBy, listRows, nextSort, sortSpools } from './spoolTable.js';
import LabelSheet from './LabelSheet.jsx';
import MaterialHeader from './MaterialHeader.jsx';
import RestockPanel from './RestockPanel.jsx';
import { filterByPlace, filterCountText, filterSpools, scannedSpoolId, searchTexts } from './spoolFilter.js';
import PlaceFilter from './PlaceFilter.jsx';
import { SortHeader } from './tableHeader.jsx';
import TableBody from './TableBody.jsx';
import { useGrouping } from './useGrouping.js';
import { useInventory } from './useInventory.js';
import { useSelection } from './useSelection.js';
import { useTableSettings } from './useTableSettings.js';
import { useTableWindow } from './useTableWindow.js';
import './MaterialPage.css';

const SCAN_PAUSE_MS = 400;

export default function MaterialPage() {
  const inventory = useInventory();
  const { spools, windowed, version, minimums, restock, loadSpools, loadRestock, replaceSpool } = inventory;
  const settings = useTableSettings(loadSpools);
  const { shown, density } = settings;
  const { grouped, setGrouped, groupBy, setGroupBy, expandedGroups, toggleGroup } = useGrouping();
  const [sort, setSort] = useState({ key: 'manufacturer', direction: 'asc' });
  const [query, setQuery] = useState('');
  // The place a click chose ('' for none): a part of the filter, cleared with it.
  const [place, setPlace] = useState('');
  const clearFilter = () => {
    setQuery('');
    setPlace('');
  };
  const [menuOpen, setMenuOpen] = useState(false);
  const [editorOpen, setEditorOpen] = useState(false);
  const [editing, setEditing] = useState(null);
  const [weighing, setWeighing] = useState(null);
  const [restockOpen, setRestockOpen] = useState(false);
  const [labelsOpen, setLabelsOpen] = useState(false);

  // Sorted and grouped once per change of the list, the sort or the mode; a
  // scroll only takes another slice of these rows.
  const sorted = useMemo(() => sortSpools(spools, sort), [spools, sort]);
  // The search texts once per load; a keystroke only filters the sorted list.
  const texts = useMemo(() => searchTexts(spools), [spools]);
  const filtered = useMemo(() => filterByPlace(filterSpools(sorted, texts, query), place), [sorted, texts, query, place]);
  const groups = useMemo(() => (grouped ? groupSpoolsBy(groupBy, filtered) : null), [grouped, groupBy, filtered]);
  const rows = useMemo(
    () => (groups ? groupedRows(groups, expandedGroups, groupBy) : listRows(filtered)),
    [groups, filtered, expandedGroups, groupBy],
  );
  const tableWindow = useTableWindow({ windowed, version, rows, density, sort, query, place, grouped, groupBy, expandedGroups });
  const { held } = tableWindow;
  const selection = useSelection({
    spools,
    filtered,
    windowed,
    held,
    windowView: tableWindow.windowView,
    filterKey: JSON.stringify([query, place]),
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
  // The field's own "✕" (a search field's "search" event, its text gone)
  // clears the filter with its place, as Escape does.
  const filterField = useRef(null);
  useEffect(() => {
    const field = filterField.current;
    const cleared = () => {
      if (field.value === '') setPlace('');
    };
    field.addEventListener('search', cleared);
    return () => field.removeEventListener('search', cleared);
  }, []);
  const openScanned = (text) => {
    clearTimeout(scanTimer.current);
    const id = scannedSpoolId(text);
    if (windowed && id !== null) {
      getSpool(id).then(
        (scanned) => {
          clearFilter();
          openEditor(scanned);
        },
        () => {},
      );
      return true;
    }
    const scanned = id === null ? undefined : spools.find((spool) => spool.id === id);
    if (!scanned) return false;
    clearFilter();
    openEditor(scanned);
    return true;
  };
  const typeQuery = (text) => {
    setQuery(text);
    clearTimeout(scanTimer.current);
    if (scannedSpoolId(text) !== null) scanTimer.current = setTimeout(() => openScanned(text), SCAN_PAUSE_MS);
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

  const empty = windowed ? held?.spools === 0 : spools.length === 0;
  const { chosenSpools } = selection;

  return (
    <div class="material-page">
      <MaterialHeader
        settings={settings}
        menuOpen={menuOpen}
        onMenuOpen={setMenuOpen}
        grouped={grouped}
        onGrouped={setGrouped}
        groupBy={groupBy}
        onGroupBy={setGroupBy}
        onImported={loadSpools}
        chosenCount={chosenSpools.length}
        onLabels={() => setLabelsOpen(true)}
        restockCount={restock.length}
        restockOpen={restockOpen}
        onRestockOpen={setRestockOpen}
        onNewSpool={() => openEditor(null)}
      />

      <div class="material-filter">
        <input
          type="search"
          class="material-filter-field"
          ref={filterField}
          data-page-filter
          aria-label="Spulen filtern"
          placeholder="Filtern: Label, Hersteller, Material, Farbe, Ort, Nr. …"
          value={query}
          onInput={(event) => typeQuery(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              clearTimeout(scanTimer.current);
              clearFilter();
            } else if (event.key === 'Enter' && openScanned(event.currentTarget.value)) {
              event.preventDefault();
            }
          }}
        />
        <PlaceFilter place={place} onClear={() => setPlace('')} />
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
              <input
                type="checkbox"
                aria-label="alle auswählen"
                checked={selection.allShownSelected}
                onChange={selection.selectAllShown}
              />
            </th>
            {shown.map((column) => (
              <SortHeader key={column.id} column={column} sort={sort} onSort={(key) => setSort((current) => nextSort(current, key))} />
            ))}
          </tr>
        </thead>
        <tbody ref={tableWindow.bodyRef} aria-busy={tableWindow.busy ? 'true' : undefined}>
          <TableBody
            empty={empty}
            rows={tableWindow.drawnRows}
            space={tableWindow.space}
            shown={shown}
            selected={selection.selected}
            minimums={minimums}
            rowActions={{
              onSelect: selection.select,
              onOpen: openEditor,
              onWeigh: setWeighing,
              onDuplicate: duplicate,
              onDelete: askAndDelete,
              onStep: stepStock,
              onPlace: setPlace,
            }}
            groupActions={{ onToggle: toggleGroup, onSetMin: storeMinimum, onPlace: setPlace }}
          />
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
