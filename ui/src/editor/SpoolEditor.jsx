// The modal in which a spool is entered or changed. The host draws it only
// while it is open, so every opening starts afresh. The editor only hands its
// form to the host (onSave); the host saves it (saveSpoolForm.js) and closes
// the editor after a successful save.
import { useEffect, useRef, useState } from 'preact/hooks';
import { cssGradient } from '../common/colorSwatch.jsx';
import { hexColour, swatchRingClass } from '../common/colours.js';
import DateField from '../common/DateField.jsx';
import DecimalField from '../common/DecimalField.jsx';
import { getLocations } from '../api/spools.js';
import PlaceField from './PlaceField.jsx';
import { isFieldMarked, markersAfterChange } from '../templates/customTemplate.js';
import { deleteTemplate, saveFormAsTemplate, useTemplateList } from '../templates/templateActions.js';
import { applyTemplate } from '../templates/templates.js';
import TemplatePicker from '../templates/TemplatePicker.jsx';
import { gramsText } from '../common/numbers.js';
import { CorrectRemainingDialog, WeighDialog } from './RemainingDialogs.jsx';
import { defaultSpoolForm, spoolToForm, stockCounts, withTypedStock } from './spoolForm.js';
import { RECORD_FIELDS } from '../common/spoolFields.js';
import SpoolEvents from './SpoolEvents.jsx';
import './SpoolEditor.css';
import './RemainingDialogs.css';

// The spool's plain text fields the editor draws from the field list, among
// the spool's own fields.
const TEXT_INPUT_FIELDS = RECORD_FIELDS.filter((field) => field.form?.input);

// The places already used, for "Lagerort"; none when they cannot be loaded.
function useLocations() {
  const [locations, setLocations] = useState([]);
  useEffect(() => {
    let current = true;
    getLocations()
      .then((answer) => current && Array.isArray(answer) && setLocations(answer))
      .catch((error) => console.error('Fehler beim Laden der Lagerorte:', error));
    return () => {
      current = false;
    };
  }, []);
  return locations;
}

function Field({ id, label, wide, children }) {
  return (
    <div class={wide ? 'editor-field editor-field-wide' : 'editor-field'}>
      <label for={id}>{label}</label>
      {children}
    </div>
  );
}

function ColourField({ form, update }) {
  if (form.colors.length > 1) {
    return (
      <div class="editor-colour">
        <span
          class={`editor-colour-square ${swatchRingClass(form.colors)}`}
          data-testid="multicolour-square"
          style={{ background: cssGradient(form.colors) }}
        />
        <input id="spool-color" type="text" value="mehrfarbig" disabled />
      </div>
    );
  }
  // "00AE42" is shown as the colour it means; the text keeps what was typed.
  return (
    <div class="editor-colour">
      <input
        type="color"
        class={`editor-colour-picker ${swatchRingClass([form.color])}`}
        aria-label="Farbwähler"
        value={hexColour(form.color) ?? '#000000'}
        onInput={(event) => update('color', event.currentTarget.value.toLowerCase())}
      />
      <input
        id="spool-color"
        type="text"
        class="editor-colour-text"
        placeholder="#000000"
        value={form.color}
        onInput={(event) => update('color', event.currentTarget.value)}
      />
    </div>
  );
}

function SpoolTypeToggle({ isRefill, onChange }) {
  const option = (refill, icon, text) => {
    const active = isRefill === refill;
    return (
      <button
        type="button"
        class={active ? 'spool-type-option active' : 'spool-type-option'}
        aria-pressed={active ? 'true' : 'false'}
        onClick={() => onChange(refill)}
      >
        <span aria-hidden="true">{icon}</span> {text}
        {active && (
          <span class="spool-type-check" aria-hidden="true">
            ✓
          </span>
        )}
      </button>
    );
  };
  return (
    <div class="spool-type" role="group" aria-label="Spulentyp">
      {option(false, '🧵', 'Spule')}
      {option(true, '♻️', 'Refill')}
    </div>
  );
}

// What each stock count stands for, said beside its field: the shelf, not the
// spool being edited, whose own grams are its remaining weight.
const STOCK_SENTENCES = {
  spools: 'Ungeöffnete volle Spulen im Regal, zusätzlich zu dieser Spule.',
  refills: 'Ungeöffnete Refills im Regal, zusätzlich zu dieser Spule.',
};

const REMAINING_DIALOGS = { weigh: WeighDialog, correct: CorrectRemainingDialog };

// What is left on the spool being edited, and the ways to set it by hand;
// a weigh-in or a correction is saved at once, apart from the form.
function RemainingCard({ spool, eventsVersion, onWeigh, onCorrect }) {
  const negative = typeof spool.weight_remaining === 'number' && spool.weight_remaining < 0;
  return (
    <section class="editor-card editor-remaining" aria-labelledby="card-remaining">
      <h3 id="card-remaining">Füllstand</h3>
      <div class="editor-remaining-row">
        <span class={negative ? 'editor-remaining-value negative' : 'editor-remaining-value'}>
          Rest: {gramsText(spool.weight_remaining)}
        </span>
        {negative && <span class="editor-remaining-hint">Unter null – bitte die Spule wiegen.</span>}
        <span class="editor-remaining-actions">
          <button type="button" class="button-secondary" onClick={onWeigh}>
            Wiegen
          </button>
          <button type="button" class="button-secondary" onClick={onCorrect}>
            Rest korrigieren
          </button>
        </span>
      </div>
      <h4 class="editor-events-heading">Letzte Ereignisse</h4>
      <SpoolEvents spoolId={spool.id} version={eventsVersion} />
    </section>
  );
}

// spoolToEdit: the record to change, or null for a new spool.
// minStock: the stored minimum of the edited spool's filament, if it has one.
// onRemainingChanged: after a weigh-in or a correction; the host loads the
// spool again and hands the new record in as spoolToEdit, whose remaining
// weight the form's save then keeps.
export default function SpoolEditor({ spoolToEdit = null, minStock, onSave, onClose, onRemainingChanged = () => {} }) {
  const isNew = !spoolToEdit;
  // Filled at each opening, so a new spool's date is the day it is entered.
  const [form, setForm] = useState(() => {
    const opened = spoolToEdit ? spoolToForm(spoolToEdit) : defaultSpoolForm();
    return typeof minStock === 'number' ? { ...opened, min_stock: minStock } : opened;
  });
  const [pickerOpen, setPickerOpen] = useState(false);
  const [searchText, setSearchText] = useState('');
  const [specsOpen, setSpecsOpen] = useState(false);
  const [markers, setMarkers] = useState([]);
  // null, 'weigh' or 'correct': the dialog open over the editor.
  const [remainingDialog, setRemainingDialog] = useState(null);
  const [eventsVersion, setEventsVersion] = useState(0);
  const [calendarOpen, setCalendarOpen] = useState(false);
  const { templates, reload } = useTemplateList();
  const locations = useLocations();

  useEffect(() => {
    reload();
  }, [reload]);

  // Escape belongs to the editor while it is open: it closes the picker or
  // the calendar first.
  const escapeState = useRef({});
  escapeState.current = { pickerOpen, calendarOpen, remainingDialog, onClose };
  useEffect(() => {
    const onKeyDown = (event) => {
      if (event.key !== 'Escape') return;
      // A field's open list of suggestions closes first, by the field itself.
      if (event.target?.getAttribute?.('aria-expanded') === 'true') return;
      event.preventDefault();
      event.stopPropagation();
      if (escapeState.current.pickerOpen) {
        setPickerOpen(false);
        setSearchText('');
      } else if (escapeState.current.calendarOpen) {
        setCalendarOpen(false);
      } else if (escapeState.current.remainingDialog) {
        setRemainingDialog(null);
      } else {
        escapeState.current.onClose();
      }
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, []);

  // A press that starts inside the dialog and ends on the layer is no click beside it.
  const pressStartedOnLayer = useRef(false);

  const update = (field, value) => {
    const next = { ...form, [field]: value };
    setForm(next);
    setMarkers((current) => markersAfterChange(current, field, next));
  };
  const marked = (field) => (isFieldMarked(markers, field) ? { class: 'is-missing', 'aria-invalid': 'true' } : {});
  const textInput = (field, id, props = {}) => (
    <input
      id={id}
      type="text"
      value={form[field]}
      onInput={(event) => update(field, event.currentTarget.value)}
      {...props}
      {...marked(field)}
    />
  );
  const numberInput = (field, id, places) => (
    <DecimalField
      id={id}
      places={places}
      messageClass="editor-field-message"
      value={form[field]}
      onChange={(v) => update(field, v)}
      {...marked(field)}
    />
  );
  const stock = stockCounts(form, spoolToEdit);
  const stockInput = (field, id, value) => (
    <DecimalField
      id={id}
      min={0}
      places={0}
      messageClass="editor-field-message"
      aria-describedby={`${id}-hint`}
      value={value ?? Number.NaN}
      onChange={(v) => setForm((f) => withTypedStock(f, spoolToEdit, field, v))}
    />
  );
  const closePicker = () => {
    setPickerOpen(false);
    setSearchText('');
  };
  const clearFields = () => {
    setForm(defaultSpoolForm());
    closePicker();
    setCalendarOpen(false);
    setSpecsOpen(false);
  };
  const submit = (event) => {
    event.preventDefault();
    onSave(form);
  };
  const RemainingDialog = REMAINING_DIALOGS[remainingDialog] ?? null;

  return (
    <div
      class="spool-editor-layer"
      onMouseDown={(event) => {
        pressStartedOnLayer.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget && pressStartedOnLayer.current) onClose();
        pressStartedOnLayer.current = false;
      }}
    >
      <div class="spool-editor" role="dialog" aria-modal="true" aria-labelledby="spool-editor-title">
        <form class="spool-editor-form" autocomplete="off" onSubmit={submit}>
          <div class="spool-editor-header">
            <h2 id="spool-editor-title">{isNew ? 'Neue Spule hinzufügen' : 'Spule bearbeiten'}</h2>
            <button type="button" class="spool-editor-close" onClick={onClose}>
              ×
            </button>
          </div>

          <div class="spool-editor-body">
            {isNew && (
              <div class="spool-editor-templates">
                <button type="button" class="button-secondary" onClick={() => setPickerOpen(true)}>
                  Vorlage auswählen
                </button>
              </div>
            )}

            <div class="spool-editor-cards">
              <section class="editor-card" aria-labelledby="card-filament">
                <h3 id="card-filament">Filament</h3>
                <div class="editor-grid">
                  <Field id="spool-manufacturer" label="Hersteller">
                    {textInput('manufacturer', 'spool-manufacturer', { required: true, placeholder: 'z.B. Prusament' })}
                  </Field>
                  <Field id="spool-material" label="Material">
                    {textInput('material', 'spool-material', { required: true, placeholder: 'z.B. PLA' })}
                  </Field>
                  <Field id="spool-color-en" label="Farbe (EN)">
                    {textInput('color_name_en', 'spool-color-en', { placeholder: 'z.B. Black' })}
                  </Field>
                  <Field id="spool-color-de" label="Farbe (DE)">
                    {textInput('color_name_de', 'spool-color-de', { placeholder: 'z.B. Schwarz' })}
                  </Field>
                  <Field id="spool-color" label="Farbton">
                    <ColourField form={form} update={update} />
                  </Field>
                  <Field id="spool-color-code" label="Farbcode (optional)">
                    {textInput('color_code', 'spool-color-code', { placeholder: 'z.B. 10101' })}
                  </Field>
                </div>
                <button
                  type="button"
                  class="button-small"
                  title="Speichert Hersteller, Material, Variante und Specs als neue Vorlage"
                  onClick={() => saveFormAsTemplate(form, setMarkers, reload)}
                >
                  Als Vorlage speichern
                </button>
              </section>

              <section class="editor-card" aria-labelledby="card-spool">
                <h3 id="card-spool">Diese Spule</h3>
                <div class="editor-grid">
                  <Field id="spool-label" label="Spulen-Label (optional)" wide>
                    {textInput('label', 'spool-label', { placeholder: 'Leer lassen für Auto-Gen (z. B. PLA #1)' })}
                    <small class="editor-hint">{`Auto: ${form.material} #?`}</small>
                  </Field>
                  {TEXT_INPUT_FIELDS.map(({ key, form: { name, input } }) => (
                    <Field key={key} id={`spool-${name}`} label={input.label}>
                      {input.usedValues === 'locations' ? (
                        <PlaceField
                          id={`spool-${name}`}
                          value={form[name]}
                          places={locations}
                          placeholder={input.placeholder}
                          onChange={(text) => update(name, text)}
                          {...marked(name)}
                        />
                      ) : (
                        textInput(name, `spool-${name}`, { placeholder: input.placeholder })
                      )}
                    </Field>
                  ))}
                  <Field id="spool-price" label="Preis (€)">
                    {numberInput('price', 'spool-price', 2)}
                  </Field>
                  <Field id="spool-purchase-date" label="Kaufdatum">
                    <DateField
                      id="spool-purchase-date"
                      value={form.purchase_date}
                      onChange={(iso) => update('purchase_date', iso)}
                      calendarOpen={calendarOpen}
                      onCalendarOpenChange={setCalendarOpen}
                    />
                  </Field>
                  <div class="editor-field">
                    <span class="editor-field-label">Spulentyp</span>
                    <SpoolTypeToggle isRefill={form.is_refill} onChange={(refill) => update('is_refill', refill)} />
                  </div>
                  <Field id="spool-stock-spools" label="Volle Spulen im Lager">
                    {stockInput('in_stock_spools', 'spool-stock-spools', stock.spools)}
                    <small id="spool-stock-spools-hint" class="editor-hint">
                      {STOCK_SENTENCES.spools}
                    </small>
                  </Field>
                  <Field id="spool-stock-refills" label="Refills im Lager">
                    {stockInput('in_stock_refills', 'spool-stock-refills', stock.refills)}
                    <small id="spool-stock-refills-hint" class="editor-hint">
                      {STOCK_SENTENCES.refills}
                    </small>
                  </Field>
                  <Field id="spool-min-stock" label="Mindestbestand">
                    <DecimalField
                      id="spool-min-stock"
                      min={0}
                      places={0}
                      messageClass="editor-field-message"
                      placeholder="keiner"
                      value={form.min_stock}
                      onChange={(v) => setForm((f) => ({ ...f, min_stock: v, min_stock_typed: true }))}
                    />
                    <small class="editor-hint">für alle Spulen dieses Filaments</small>
                  </Field>
                </div>
              </section>
            </div>

            {!isNew && spoolToEdit.id != null && (
              <RemainingCard
                spool={spoolToEdit}
                eventsVersion={eventsVersion}
                onWeigh={() => setRemainingDialog('weigh')}
                onCorrect={() => setRemainingDialog('correct')}
              />
            )}

            <section class="editor-specs">
              <button
                type="button"
                class="editor-specs-toggle"
                aria-expanded={specsOpen ? 'true' : 'false'}
                onClick={() => setSpecsOpen(!specsOpen)}
              >
                <span>Spezifikationen</span>
                <span aria-hidden="true">{specsOpen ? '▲' : '▼'}</span>
              </button>
              {specsOpen && (
                <div class="editor-specs-grid">
                  <Field id="spool-diameter" label="Durchmesser (mm)">
                    {numberInput('diameter', 'spool-diameter', 2)}
                  </Field>
                  <Field id="spool-initial-weight" label="Füllgewicht (g)">
                    {numberInput('initial_weight', 'spool-initial-weight', 0)}
                  </Field>
                  <Field id="spool-empty-weight" label="Leergewicht Spule (g)">
                    {numberInput('empty_weight', 'spool-empty-weight', 0)}
                  </Field>
                </div>
              )}
            </section>
          </div>

          <div class="spool-editor-footer">
            <button type="button" class="button-secondary" onClick={onClose}>
              Abbrechen
            </button>
            <div class="spool-editor-footer-right">
              {isNew && (
                <button type="button" class="button-secondary" title="Alle Felder zurücksetzen" onClick={clearFields}>
                  ↺ Felder leeren
                </button>
              )}
              <button type="submit" class="button-primary">
                Speichern
              </button>
            </div>
          </div>
        </form>

        {pickerOpen && (
          <TemplatePicker
            templates={templates}
            searchText={searchText}
            onSearchChange={setSearchText}
            onChoose={(template) => {
              setForm(applyTemplate(form, template));
              closePicker();
            }}
            onDelete={(template) => deleteTemplate(template, reload)}
            onClose={closePicker}
          />
        )}
      </div>
      {RemainingDialog && (
        <RemainingDialog
          spool={spoolToEdit}
          onClose={() => setRemainingDialog(null)}
          onDone={async () => {
            setRemainingDialog(null);
            await onRemainingChanged(spoolToEdit);
            setEventsVersion((version) => version + 1);
          }}
        />
      )}
    </div>
  );
}
