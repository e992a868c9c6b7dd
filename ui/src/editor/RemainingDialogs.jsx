// The two ways to set a spool's remaining weight by hand: a weigh-in on a
// scale ("Wiegen", the spool's empty weight taken off) and a plain correction
// ("Rest korrigieren"). Each sends its command and tells the host (onDone),
// which loads the spool again; a refusal stays in the dialog.
import { useState } from 'preact/hooks';
import { setRemaining, weighSpool } from '../api/spools.js';
import { errorText } from '../common/errorText.js';
import Modal, { FormField, messageProps } from '../common/Modal.jsx';
import { gramsText, parseDecimal } from '../common/numbers.js';
import { spoolTitle } from '../common/spoolText.js';

function NumberDialog({ title, spool, fieldId, fieldLabel, initialText = '', check, describe, send, onDone, onClose }) {
  const [text, setText] = useState(initialText);
  const [message, setMessage] = useState(null);
  const [refusal, setRefusal] = useState(null);
  const [sending, setSending] = useState(false);
  const value = parseDecimal(text);

  const submit = async (event) => {
    event.preventDefault();
    const found = check(value);
    setMessage(found);
    if (found) return;
    setSending(true);
    try {
      await send(value);
      onDone();
    } catch (error) {
      console.error(`Fehler bei „${title}“:`, error);
      setRefusal(errorText(error));
      setSending(false);
    }
  };

  return (
    <Modal title={title} onClose={onClose}>
      <form class="modal-form" autocomplete="off" onSubmit={submit} noValidate>
        <div class="modal-body">
          <div class="remaining-spool">{spoolTitle(spool)}</div>
          {refusal && (
            <div class="form-error" role="alert">
              {refusal}
            </div>
          )}
          <FormField id={fieldId} label={fieldLabel} message={message}>
            <input
              id={fieldId}
              type="text"
              inputMode="decimal"
              value={text}
              onInput={(event) => {
                setText(event.currentTarget.value);
                setMessage(null);
              }}
              {...messageProps(fieldId, message)}
            />
          </FormField>
          <dl class="remaining-figures">{describe(value)}</dl>
        </div>
        <div class="modal-footer">
          <button type="button" class="btn" onClick={onClose}>
            Abbrechen
          </button>
          <button type="submit" class="btn btn-primary" disabled={sending}>
            Speichern
          </button>
        </div>
      </form>
    </Modal>
  );
}

function Figure({ label, children }) {
  return (
    <div class="remaining-figure">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

// The remaining weight a gross weight gives; null when it cannot be told.
export function remainingFromGross(gross, emptyWeight) {
  if (gross === null || typeof emptyWeight !== 'number') return null;
  return gross - emptyWeight;
}

export function WeighDialog({ spool, onDone, onClose }) {
  const empty = spool.weight_empty;
  const knowsEmpty = typeof empty === 'number';
  return (
    <NumberDialog
      title="Spule wiegen"
      spool={spool}
      fieldId="weigh-gross"
      fieldLabel="Gewicht auf der Waage (g)"
      check={(gross) => {
        if (gross === null || gross < 0) return 'Bitte das Gewicht in Gramm eingeben.';
        if (knowsEmpty && gross < empty) return `Das Gewicht liegt unter dem Leergewicht der Spule (${gramsText(empty)}).`;
        return null;
      }}
      describe={(gross) => {
        const remaining = remainingFromGross(gross, empty);
        return (
          <>
            <Figure label="Leergewicht">{knowsEmpty ? gramsText(empty) : 'unbekannt'}</Figure>
            <Figure label="Rest danach">
              <output class={remaining !== null && remaining < 0 ? 'negative' : undefined} aria-live="polite">
                {gramsText(remaining)}
              </output>
            </Figure>
          </>
        );
      }}
      send={(gross) => weighSpool(spool.id, gross)}
      onDone={onDone}
      onClose={onClose}
    />
  );
}

export function CorrectRemainingDialog({ spool, onDone, onClose }) {
  return (
    <NumberDialog
      title="Rest korrigieren"
      spool={spool}
      fieldId="correct-remaining"
      fieldLabel="Rest (g)"
      initialText={typeof spool.weight_remaining === 'number' ? String(spool.weight_remaining).replace('.', ',') : ''}
      check={(grams) => (grams === null || grams < 0 ? 'Bitte den Rest in Gramm eingeben (0 oder mehr).' : null)}
      describe={() => <Figure label="Bisher">{gramsText(spool.weight_remaining)}</Figure>}
      send={(grams) => setRemaining(spool.id, grams)}
      onDone={onDone}
      onClose={onClose}
    />
  );
}
