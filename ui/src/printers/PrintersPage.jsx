// The printers: each with its link state, its job and its slots, asked for
// again every few seconds while the page is shown; where printers are added,
// changed and deleted, and where the background monitor is switched.
import { useMemo, useRef, useState } from 'preact/hooks';
import { ask } from '../api/dialogs.js';
import { acceptPrinterCertificate, createSpoolFromTray, deletePrinter, getPrinters, setSlotSpool } from '../api/printers.js';
import { getSpools } from '../api/spools.js';
import { confirmAndDelete } from '../common/confirmAndDelete.js';
import { errorText, quotedErrorText } from '../common/errorText.js';
import { spoolSlots } from '../common/spoolSlots.js';
import { usePolling } from '../common/usePolling.js';
import { useOtherInventory } from '../common/otherInventory.js';
import MonitorToggle from '../settings/MonitorToggle.jsx';
import { useMonitorService } from '../settings/useMonitorService.js';
import PrinterCard from './PrinterCard.jsx';
import PrinterForm from './PrinterForm.jsx';
import '../common/pages.css';
import './PrintersPage.css';

// How often the page asks for the printers' states while it is shown.
export const PRINTERS_REFRESH_MS = 2500;

export default function PrintersPage() {
  const { connection } = useOtherInventory();
  // null until the first answer.
  const [printers, setPrinters] = useState(null);
  const [spools, setSpools] = useState([]);
  const [loadError, setLoadError] = useState(null);
  // A spool chosen for a slot leaves the one it was in: the chooser names it.
  const slots = useMemo(() => spoolSlots(printers), [printers]);
  // null: closed; {printer: null} a new printer; {printer} one being changed.
  const [form, setForm] = useState(null);
  const monitor = useMonitorService();

  // Counts the changes made on this page: a look that was asked before one
  // of them answers an older state and must not undo what the change showed.
  const changes = useRef(0);
  // The spools come through the change token: a look at an unchanged
  // inventory costs one small call, and a print recorded by a printer shows
  // in the slots' remaining weights at the next look.
  const refresh = async () => {
    const changesBefore = changes.current;
    try {
      const [printerList, spoolList] = await Promise.all([getPrinters(), getSpools()]);
      if (changes.current !== changesBefore) return;
      setPrinters(printerList);
      setSpools(spoolList);
      setLoadError(null);
    } catch (error) {
      console.error('Fehler beim Laden der Drucker:', error);
      setLoadError(errorText(error));
    }
  };
  usePolling(refresh, PRINTERS_REFRESH_MS);

  const replace = (changed) => {
    changes.current += 1;
    setPrinters((list) => (list ?? []).map((printer) => (printer.id === changed.id ? changed : printer)));
  };

  // A change to one printer: its answer replaces it in the list; a refusal is said once.
  const change = async (action, failure) => {
    try {
      replace(await action());
    } catch (error) {
      console.error(`${failure}:`, error);
      window.alert(`${failure}: ${quotedErrorText(error)}`);
    }
  };

  const chooseSpool = (printer, slot, spoolId) =>
    change(() => setSlotSpool(printer.id, slot.slot, spoolId), 'Fehler beim Zuordnen der Spule');

  const acceptCertificate = (printer) => change(() => acceptPrinterCertificate(printer.id), 'Fehler beim Annehmen des Zertifikats');

  const createSpool = async (printer, slot) => {
    try {
      await createSpoolFromTray(printer.id, slot.slot);
    } catch (error) {
      console.error('Fehler beim Anlegen der Spule:', error);
      window.alert('Fehler beim Anlegen der Spule: ' + quotedErrorText(error));
      return;
    }
    await refresh();
  };

  const askAndDelete = async (printer) => {
    const deleted = await confirmAndDelete({
      ask,
      question: `Möchtest du den Drucker „${printer.name}“ wirklich löschen? Seine Drucke bleiben erhalten.`,
      title: 'Drucker löschen',
      remove: () => deletePrinter(printer.id),
    });
    if (!deleted) return;
    changes.current += 1;
    setPrinters((list) => list.filter((entry) => entry.id !== printer.id));
  };

  const saved = async () => {
    setForm(null);
    await refresh();
  };

  return (
    <section class="usage-page printers-page">
      <div class="usage-page-header">
        <h1>Drucker</h1>
        {/* A printer's address, secret and certificate are set on the PC that owns the inventory. */}
        {!connection && (
          <div class="usage-page-actions">
            <button type="button" class="btn btn-primary" onClick={() => setForm({ printer: null })}>
              + Drucker hinzufügen
            </button>
          </div>
        )}
      </div>
      <MonitorToggle monitor={monitor} />
      {loadError && (
        <div class="form-error" role="alert">
          Fehler beim Laden der Drucker: {loadError}
        </div>
      )}
      {printers !== null && printers.length === 0 && <p class="empty-note">Noch kein Drucker eingerichtet.</p>}
      <div class="printer-list">
        {(printers ?? []).map((printer) => (
          <PrinterCard
            key={printer.id}
            printer={printer}
            spools={spools}
            slots={slots}
            monitor={monitor}
            onEdit={connection ? null : () => setForm({ printer })}
            onDelete={() => askAndDelete(printer)}
            onChooseSpool={(slot, spoolId) => chooseSpool(printer, slot, spoolId)}
            onCreateSpool={(slot) => createSpool(printer, slot)}
            onAcceptCertificate={connection ? null : () => acceptCertificate(printer)}
          />
        ))}
      </div>
      {form && <PrinterForm printer={form.printer} onSaved={saved} onClose={() => setForm(null)} />}
    </section>
  );
}
