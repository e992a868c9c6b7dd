// The dialog in which a printer is added or changed. "Verbindung testen"
// connects once with what is entered and says what it found; "Speichern"
// hands the stored printer to the host. A refusal stays in the dialog with
// everything entered.
import { useState } from 'preact/hooks';
import { savePrinter, testPrinter } from '../api/printers.js';
import { errorText } from '../common/errorText.js';
import { FormDialog, FormField, TextField } from '../common/Modal.jsx';
import PrinterLinkState from '../common/PrinterLinkState.jsx';
import { useFormDialog } from '../common/useFormDialog.js';
import {
  DEFAULT_FILE_PORT,
  DEFAULT_PORTS,
  DEFAULT_USERNAME,
  PRINTER_KINDS,
  changeKind,
  checkPrinterForm,
  defaultPrinterForm,
  formToPrinter,
  printerToForm,
  secretLabel,
  usesFilePort,
  usesSerial,
  usesUsername,
} from './printerForm.js';
import { reportedText } from './SlotReport.jsx';

// What the test found: the link's sentence and the slots the printer reported.
function TestResult({ result }) {
  if (result.error) {
    return (
      <div class="form-error" role="status">
        {result.error}
      </div>
    );
  }
  const slots = result.slots ?? [];
  return (
    <div class="printer-test-result" role="status">
      <PrinterLinkState state={result} />
      {result.link === 'connected' &&
        (slots.length === 0 ? (
          <div class="muted small">Keine Spulenplätze gemeldet</div>
        ) : (
          <ul class="printer-test-slots">
            {slots.map((slot) => (
              <li key={slot.slot}>
                <strong>{slot.label}</strong>: {slot.reported ? reportedText(slot.reported) : 'leer'}
              </li>
            ))}
          </ul>
        ))}
    </div>
  );
}

export default function PrinterForm({ printer = null, onSaved, onClose }) {
  const { form, messages, refusal, saving, formRef, change, update, accepted, submitWith } = useFormDialog(
    () => (printer ? printerToForm(printer) : defaultPrinterForm()),
    checkPrinterForm,
  );
  const submit = submitWith(async (entered) => onSaved(await savePrinter(formToPrinter(entered))), 'Fehler beim Speichern des Druckers:');
  const [testing, setTesting] = useState(false);
  // null: not tested; {link, message, slots} or {error} after "Verbindung testen".
  const [tested, setTested] = useState(null);

  const test = async () => {
    if (!accepted()) return;
    setTesting(true);
    setTested(null);
    try {
      setTested(await testPrinter(formToPrinter(form)));
    } catch (error) {
      setTested({ error: errorText(error) });
    } finally {
      setTesting(false);
    }
  };

  const textField = (field, id, label, props = {}) => (
    <TextField id={id} label={label} message={messages[field]} value={form[field]} onValue={(value) => update(field, value)} {...props} />
  );

  const secretName = secretLabel(form.kind);
  return (
    <FormDialog
      title={printer ? 'Drucker bearbeiten' : 'Drucker hinzufügen'}
      onClose={onClose}
      onSubmit={submit}
      formRef={formRef}
      refusal={refusal}
      saving={saving || testing}
      actions={
        <button type="button" class="btn printer-test-button" onClick={test} disabled={saving || testing}>
          Verbindung testen
        </button>
      }
    >
      {textField('name', 'printer-name', 'Name', { placeholder: 'z.B. X1 Carbon' })}
      <FormField id="printer-kind" label="Art">
        <select id="printer-kind" value={form.kind} onChange={(event) => change(changeKind(form, event.currentTarget.value))}>
          {PRINTER_KINDS.map(({ kind, label }) => (
            <option key={kind} value={kind}>
              {label}
            </option>
          ))}
        </select>
      </FormField>
      <div class="form-row">
        {textField('host', 'printer-host', 'Adresse', { placeholder: 'z.B. 192.168.1.50' })}
        {textField('port', 'printer-port', 'Port', { placeholder: DEFAULT_PORTS[form.kind], inputMode: 'numeric' })}
        {usesFilePort(form.kind) &&
          textField('file_port', 'printer-file-port', 'Dateiport', { placeholder: DEFAULT_FILE_PORT, inputMode: 'numeric' })}
      </div>
      {usesSerial(form.kind) && textField('serial', 'printer-serial', 'Seriennummer')}
      {usesUsername(form.kind) && textField('username', 'printer-username', 'Benutzername', { placeholder: DEFAULT_USERNAME })}
      {textField('secret', 'printer-secret', secretName, {
        type: 'password',
        autocomplete: 'new-password',
        placeholder: form.has_secret ? 'gespeichert' : '',
        hint: form.has_secret ? 'Leer gelassen bleibt das Gespeicherte.' : undefined,
      })}
      {tested && <TestResult result={tested} />}
    </FormDialog>
  );
}
