// The dialog in which a printer is added or changed. "Speichern" hands the
// stored printer to the host. A refusal stays in the dialog with everything
// entered.
import { useRef, useState } from 'preact/hooks';
import { savePrinter } from '../api/printers.js';
import { errorText } from '../common/errorText.js';
import Modal, { FormField, TextField } from '../common/Modal.jsx';
import {
  DEFAULT_FILE_PORT,
  DEFAULT_PORTS,
  DEFAULT_USERNAME,
  PRINTER_KINDS,
  changeKind,
  checkPrinterForm,
  defaultPrinterForm,
  formToPrinter,
  hasMessages,
  printerToForm,
  secretLabel,
  usesFilePort,
  usesSerial,
  usesUsername,
} from './printerForm.js';

export default function PrinterForm({ printer = null, onSaved, onClose }) {
  const [form, setForm] = useState(() => (printer ? printerToForm(printer) : defaultPrinterForm()));
  const [messages, setMessages] = useState({});
  const [refusal, setRefusal] = useState(null);
  const [busy, setBusy] = useState(false);
  const formRef = useRef(null);

  const change = (next) => {
    setForm(next);
    if (hasMessages(messages)) setMessages(checkPrinterForm(next));
  };
  const update = (field, value) => change({ ...form, [field]: value });

  // Checks the form; false (with the messages shown, the first field focused) when it cannot be sent.
  const checked = () => {
    const found = checkPrinterForm(form);
    setMessages(found);
    if (!hasMessages(found)) return true;
    setTimeout(() => formRef.current?.querySelector('[aria-invalid="true"]')?.focus(), 0);
    return false;
  };

  const submit = async (event) => {
    event.preventDefault();
    if (!checked()) return;
    setBusy(true);
    setRefusal(null);
    try {
      onSaved(await savePrinter(formToPrinter(form)));
    } catch (error) {
      console.error('Fehler beim Speichern des Druckers:', error);
      setRefusal(errorText(error));
      setBusy(false);
    }
  };

  const textField = (field, id, label, props = {}) => (
    <TextField id={id} label={label} message={messages[field]} value={form[field]} onValue={(value) => update(field, value)} {...props} />
  );

  const secretName = secretLabel(form.kind);
  return (
    <Modal title={printer ? 'Drucker bearbeiten' : 'Drucker hinzufügen'} onClose={onClose}>
      <form class="modal-form" autocomplete="off" onSubmit={submit} ref={formRef} noValidate>
        <div class="modal-body">
          {refusal && (
            <div class="form-error" role="alert">
              {refusal}
            </div>
          )}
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
        </div>
        <div class="modal-footer">
          <button type="button" class="btn" onClick={onClose}>
            Abbrechen
          </button>
          <button type="submit" class="btn btn-primary" disabled={busy}>
            Speichern
          </button>
        </div>
      </form>
    </Modal>
  );
}
