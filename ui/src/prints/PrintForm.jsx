// The dialog in which a print is recorded or changed. It sends the print
// itself and hands the stored record to the host; a refusal of the backend
// stays in the dialog with everything entered.
import { useEffect, useState } from 'preact/hooks';
import { recordPrint, updatePrint } from '../api/prints.js';
import { FormDialog, FormField, TextField, messageProps } from '../common/Modal.jsx';
import SpoolChooser from '../common/SpoolChooser.jsx';
import { useFormDialog } from '../common/useFormDialog.js';
import { checkPrintForm, defaultPrintForm, formToPrint, printToForm, usageRow } from './printForm.js';

// initialForm: a new print filled in beforehand (from a sliced file); slots:
// where spools are loaded (spoolSlots.js).
export default function PrintForm({ print = null, initialForm = null, spools, slots, projects, onSaved, onClose }) {
  const { form, messages, refusal, saving, formRef, change, update, submitWith } = useFormDialog(
    () => initialForm ?? (print ? printToForm(print) : defaultPrintForm()),
    checkPrintForm,
  );
  // The field the caret goes to once the form is drawn again: a chosen
  // spool's grams, a new row's spool.
  const [focusAfter, setFocusAfter] = useState(null);
  useEffect(() => {
    if (focusAfter === null) return;
    document.getElementById(focusAfter)?.focus();
    setFocusAfter(null);
  }, [focusAfter]);
  const updateUsage = (index, field, value) =>
    change({ ...form, usages: form.usages.map((usage, i) => (i === index ? { ...usage, [field]: value } : usage)) });
  const removeUsage = (index) => change({ ...form, usages: form.usages.filter((_, i) => i !== index) });

  const textField = (field, id, label, props = {}) => (
    <TextField id={id} label={label} message={messages[field]} value={form[field]} onValue={(value) => update(field, value)} {...props} />
  );

  const submit = submitWith(async (entered) => {
    const record = formToPrint(entered);
    onSaved(record.id === undefined ? await recordPrint(record) : await updatePrint(record));
  }, 'Fehler beim Speichern des Drucks:');

  const usageMessages = messages.usages ?? [];
  return (
    <FormDialog
      title={print ? 'Druck bearbeiten' : 'Druck erfassen'}
      wide
      onClose={onClose}
      onSubmit={submit}
      formRef={formRef}
      refusal={refusal}
      saving={saving}
    >
      {textField('name', 'print-name', 'Name', {
        placeholder: 'z.B. Benchy',
        // The name leads to the spool still to choose; with every spool chosen, Enter saves.
        onKeyDown: (event) => {
          const waiting = form.usages.find((usage) => usage.spool_id === null);
          if (event.key !== 'Enter' || !waiting) return;
          event.preventDefault();
          setFocusAfter(`print-usage-${waiting.key}-spool`);
        },
      })}
      <div class="form-row">
        {textField('date', 'print-date', 'Datum', { placeholder: 'TT.MM.JJJJ', inputMode: 'numeric' })}
        {textField('time', 'print-time', 'Uhrzeit', { placeholder: 'HH:MM', inputMode: 'numeric' })}
        {textField('duration', 'print-duration', 'Dauer (Minuten)', { inputMode: 'numeric' })}
        <FormField id="print-status" label="Status">
          <select id="print-status" value={form.status} onChange={(event) => update('status', event.currentTarget.value)}>
            <option value="done">Fertig</option>
            <option value="failed">Fehlgeschlagen</option>
            {/* Only a printer ends a print as cancelled; a print of its own keeps that status when changed. */}
            {form.status === 'cancelled' && <option value="cancelled">Abgebrochen</option>}
          </select>
        </FormField>
      </div>
      <FormField id="print-project" label="Projekt">
        <select
          id="print-project"
          value={form.project_id}
          onChange={(event) => update('project_id', event.currentTarget.value)}
        >
          <option value="">Kein Projekt</option>
          {projects.map((project) => (
            <option key={project.id} value={String(project.id)}>
              {project.name}
            </option>
          ))}
        </select>
      </FormField>
      <fieldset class="print-usages">
        <legend>Verbrauchte Spulen</legend>
        {form.usages.map((usage, index) => {
          const number = index + 1;
          const spoolId = `print-usage-${usage.key}-spool`;
          const gramsId = `print-usage-${usage.key}-grams`;
          const message = usageMessages[index] ?? {};
          return (
            <div class="print-usage-row" key={usage.key}>
              <div class="print-usage-spool">
                <SpoolChooser
                  id={spoolId}
                  label={`Spule ${number}`}
                  spools={spools}
                  slots={slots}
                  spoolId={usage.spool_id}
                  onChoose={(id) => {
                    updateUsage(index, 'spool_id', id);
                    if (id !== null) setFocusAfter(gramsId);
                  }}
                  invalidProps={messageProps(spoolId, message.spool)}
                />
                {message.spool && (
                  <span id={`${spoolId}-message`} class="form-message" role="alert">
                    {message.spool}
                  </span>
                )}
              </div>
              <div class="print-usage-grams">
                <input
                  id={gramsId}
                  type="text"
                  class="field-input"
                  inputMode="decimal"
                  aria-label={`Gramm für Spule ${number}`}
                  placeholder="Gramm"
                  value={usage.grams}
                  onInput={(event) => updateUsage(index, 'grams', event.currentTarget.value)}
                  {...messageProps(gramsId, message.grams)}
                />
                {message.grams && (
                  <span id={`${gramsId}-message`} class="form-message" role="alert">
                    {message.grams}
                  </span>
                )}
              </div>
              <button
                type="button"
                class="row-button"
                aria-label={`Spule ${number} entfernen`}
                title="Zeile entfernen"
                disabled={form.usages.length === 1}
                onClick={() => removeUsage(index)}
              >
                ×
              </button>
            </div>
          );
        })}
        <button
          type="button"
          class="btn"
          onClick={() => {
            const row = usageRow();
            change({ ...form, usages: [...form.usages, row] });
            setFocusAfter(`print-usage-${row.key}-spool`);
          }}
        >
          + Weitere Spule
        </button>
      </fieldset>
      <FormField id="print-notes" label="Notizen">
        <textarea id="print-notes" rows={2} value={form.notes} onInput={(event) => update('notes', event.currentTarget.value)} />
      </FormField>
    </FormDialog>
  );
}
