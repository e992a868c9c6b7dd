// The dialog in which a printer is added or changed. "Speichern" hands the
// stored printer to the host. A refusal stays in the dialog with everything
// entered.
import { savePrinter } from '../api/printers.js';
import { FormDialog, FormField, TextField } from '../common/Modal.jsx';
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

export default function PrinterForm({ printer = null, onSaved, onClose }) {
  const { form, messages, refusal, saving, formRef, change, update, submitWith } = useFormDialog(
    () => (printer ? printerToForm(printer) : defaultPrinterForm()),
    checkPrinterForm,
  );
  const submit = submitWith(async (entered) => onSaved(await savePrinter(formToPrinter(entered))), 'Fehler beim Speichern des Druckers:');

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
      saving={saving}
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
    </FormDialog>
  );
}
