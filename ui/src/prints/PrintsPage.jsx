// The prints, newest first, and where they are recorded, changed and deleted.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { ask } from '../api/dialogs.js';
import { getPrinters } from '../api/printers.js';
import { deletePrint, exportPrints, getPrints, printFromChosenFile } from '../api/prints.js';
import { getProjects } from '../api/projects.js';
import { getChangeToken, getSpools } from '../api/spools.js';
import { SpoolSwatch } from '../common/colorSwatch.jsx';
import { germanDateTime } from '../common/dates.js';
import ExportControl from '../common/ExportControl.jsx';
import { confirmAndDelete } from '../common/confirmAndDelete.js';
import { quotedErrorText } from '../common/errorText.js';
import { costText, durationText, gramsText } from '../common/numbers.js';
import { spoolSlots } from '../common/spoolSlots.js';
import { spoolIdentity, spoolPlace, spoolTitle } from '../common/spoolText.js';
import { usePolling } from '../common/usePolling.js';
import PrintForm from './PrintForm.jsx';
import { fileSummaryToForm } from './printForm.js';
import { readPrintFile } from './readPrintFile.js';
import '../common/pages.css';
import './PrintsPage.css';

// Prints per request; older ones follow on demand.
export const PRINTS_PAGE_SIZE = 50;

// How often the shown list looks whether anything was committed since it was
// loaded: a print a printer recorded then appears without a click.
export const PRINTS_REFRESH_MS = 2500;

export const STATUS_LABELS = { done: 'Fertig', failed: 'Fehlgeschlagen', cancelled: 'Abgebrochen' };

function UsageList({ usages, spoolsById, slots }) {
  return (
    <ul class="usage-list">
      {usages.map((usage) => {
        const spool = spoolsById.get(usage.spool_id);
        const slot = spool ? slots.get(spool.id) : undefined;
        return (
          <li key={usage.spool_id}>
            {spool ? <SpoolSwatch spool={spool} /> : <span class="spool-swatch" />}
            <span class="usage-spool" title={spool ? spoolIdentity(spool, slot) : undefined}>
              {spool ? spoolTitle(spool) : `Spule ${usage.spool_id} (gelöscht)`}
            </span>
            {spool && spoolPlace(spool) && <span class="usage-place">{spoolPlace(spool)}</span>}
            {slot && <span class="usage-slot">{slot}</span>}
            <span class="usage-grams">{gramsText(usage.grams)}</span>
          </li>
        );
      })}
    </ul>
  );
}

// A printer that recorded a print it could not measure: neither its file nor
// its trays said how much was used.
function usageUnknown(print) {
  return print.printer_id != null && (print.usages ?? []).length === 0;
}

function PrintRow({ print, spoolsById, slots, projectsById, printersById, onEdit, onDelete }) {
  const project = print.project_id == null ? null : projectsById.get(print.project_id);
  const printer = print.printer_id == null ? null : printersById.get(print.printer_id);
  return (
    <tr>
      <td class="print-when">
        {germanDateTime(print.printed_at)}
        <div class="muted small">{durationText(print.duration_s)}</div>
      </td>
      <td class="print-name">
        <strong>{print.name}</strong>
        {project && <div class="muted small">{project.name}</div>}
        {printer && (
          <div class="muted small print-printer" title="Vom Drucker erfasst">
            {printer.name}
          </div>
        )}
      </td>
      <td>
        <span class={`status-badge status-${print.status}`}>{STATUS_LABELS[print.status] ?? print.status}</span>
      </td>
      <td>
        {usageUnknown(print) ? (
          <span class="usage-unknown">Verbrauch unbekannt – bitte wiegen</span>
        ) : (
          <UsageList usages={print.usages ?? []} spoolsById={spoolsById} slots={slots} />
        )}
      </td>
      <td class="number-cell">{gramsText(print.grams)}</td>
      <td class="number-cell">{costText(print.cost)}</td>
      <td class="actions-cell">
        <button type="button" class="row-button" aria-label={`„${print.name}“ bearbeiten`} title="Bearbeiten" onClick={() => onEdit(print)}>
          ✎
        </button>
        <button type="button" class="row-button row-button-delete" aria-label={`„${print.name}“ löschen`} title="Löschen" onClick={() => onDelete(print)}>
          🗑
        </button>
      </td>
    </tr>
  );
}

// openNewPrint: the header's "Neuer Druck" asks for the form (true), or a file
// dropped on the window for the form filled from its summary; onNewPrintOpened
// tells the frame the request is taken.
export default function PrintsPage({ openNewPrint = false, onNewPrintOpened = () => {} }) {
  const [prints, setPrints] = useState([]);
  const [more, setMore] = useState(false);
  const [spools, setSpools] = useState([]);
  const [projects, setProjects] = useState([]);
  const [printers, setPrinters] = useState([]);
  const [loaded, setLoaded] = useState(false);
  // null: closed; {print: null} a new print; {print} a print being changed.
  const [form, setForm] = useState(null);

  const spoolsById = useMemo(() => new Map(spools.map((spool) => [spool.id, spool])), [spools]);
  const projectsById = useMemo(() => new Map(projects.map((project) => [project.id, project])), [projects]);
  const printersById = useMemo(() => new Map(printers.map((printer) => [printer.id, printer])), [printers]);
  const slots = useMemo(() => spoolSlots(printers), [printers]);

  // The change token the shown list was loaded at; null before the first load.
  const loadedAt = useRef(null);

  const loadPrints = async (beforeId = null, limit = PRINTS_PAGE_SIZE) => {
    const filter = { limit };
    if (beforeId !== null) filter.before_id = beforeId;
    const page = await getPrints(filter);
    setPrints((current) => (beforeId === null ? page : [...current, ...page]));
    setMore(page.length === limit);
  };

  // limit: as many prints as are shown, so that a reload keeps the older ones
  // loaded; quiet: a reload the user did not ask for tells only the console.
  const loadAll = async ({ limit = PRINTS_PAGE_SIZE, quiet = false } = {}) => {
    try {
      // Read before the data: a change in between makes the next look load again.
      loadedAt.current = await getChangeToken();
      // The printers name the prints they recorded and the slots spools are loaded in.
      const [spoolList, projectList, printerList] = await Promise.all([getSpools(), getProjects(), getPrinters()]);
      setSpools(spoolList);
      setProjects(projectList);
      setPrinters(printerList);
      await loadPrints(null, limit);
    } catch (error) {
      console.error('Fehler beim Laden der Drucke:', error);
      if (!quiet) window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
    } finally {
      setLoaded(true);
    }
  };

  const shownCount = useRef(0);
  shownCount.current = prints.length;
  usePolling(async () => {
    if (loadedAt.current === null) return;
    try {
      if ((await getChangeToken()) !== loadedAt.current) await loadAll({ limit: Math.max(PRINTS_PAGE_SIZE, shownCount.current), quiet: true });
    } catch (error) {
      console.error('Fehler beim Laden der Drucke:', error);
    }
  }, PRINTS_REFRESH_MS);

  useEffect(() => {
    loadAll();
  }, []);

  useEffect(() => {
    if (!openNewPrint) return;
    setForm(openNewPrint === true ? { print: null } : { print: null, initialForm: fileSummaryToForm(openNewPrint) });
    onNewPrintOpened();
  }, [openNewPrint]);

  const loadOlder = async () => {
    try {
      await loadPrints(prints[prints.length - 1].id);
    } catch (error) {
      console.error('Fehler beim Laden der Drucke:', error);
      window.alert('Fehler beim Laden der Daten: ' + quotedErrorText(error));
    }
  };

  const askAndDelete = async (print) => {
    const deleted = await confirmAndDelete({
      ask,
      question: `Möchtest du den Druck „${print.name}“ wirklich löschen? Das Filament wird den Spulen gutgeschrieben.`,
      title: 'Druck löschen',
      remove: () => deletePrint(print.id),
    });
    if (deleted) await loadAll();
  };

  // The shell shows its file dialog and reads the file; the form opens filled
  // in, for the user to check and change any spool before saving.
  const fromFile = async () => {
    const summary = await readPrintFile(printFromChosenFile);
    if (summary) setForm({ print: null, initialForm: fileSummaryToForm(summary) });
  };

  const saved = async () => {
    setForm(null);
    await loadAll();
  };

  return (
    <section class="usage-page prints-page">
      <div class="usage-page-header">
        <h1>Druckaufträge</h1>
        <div class="usage-page-actions">
          <ExportControl exportTo={exportPrints} />
          <button type="button" class="btn" onClick={fromFile}>
            Druck aus Datei…
          </button>
          <button type="button" class="btn btn-primary" onClick={() => setForm({ print: null })}>
            + Druck erfassen
          </button>
        </div>
      </div>
      {loaded && prints.length === 0 ? (
        <p class="empty-note">Noch keine Drucke erfasst.</p>
      ) : (
        <table class="usage-table prints-table">
          <thead>
            <tr>
              <th>Datum</th>
              <th>Name</th>
              <th>Status</th>
              <th>Spulen</th>
              <th class="number-cell">Gramm</th>
              <th class="number-cell">Kosten</th>
              <th>
                <span class="visually-hidden">Aktionen</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {prints.map((print) => (
              <PrintRow
                key={print.id}
                print={print}
                spoolsById={spoolsById}
                slots={slots}
                projectsById={projectsById}
                printersById={printersById}
                onEdit={(chosen) => setForm({ print: chosen })}
                onDelete={askAndDelete}
              />
            ))}
          </tbody>
        </table>
      )}
      {more && (
        <button type="button" class="btn load-more" onClick={loadOlder}>
          Ältere Drucke laden
        </button>
      )}
      {form && (
        <PrintForm
          print={form.print}
          initialForm={form.initialForm ?? null}
          spools={spools}
          slots={slots}
          projects={projects}
          onSaved={saved}
          onClose={() => setForm(null)}
        />
      )}
    </section>
  );
}
