// A dialog over the page for the new pages' forms: Escape, the close button
// and a click beside it close it. It opens with the caret in its first field,
// so that typing is never lost. A press that starts inside the dialog and
// ends on the layer is no click beside it.
import { useEffect, useId, useRef } from 'preact/hooks';
import './Modal.css';

const FIRST_FIELD = 'input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled])';

export default function Modal({ title, onClose, children, wide = false }) {
  const titleId = `modal-title-${useId()}`;
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => {
    const onKeyDown = (event) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      closeRef.current();
    };
    // Bubbling, not capturing: a list open inside the dialog closes first and
    // keeps the key to itself.
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
  const dialogRef = useRef(null);
  useEffect(() => {
    const dialog = dialogRef.current;
    if (!dialog || dialog.contains(document.activeElement)) return;
    dialog.querySelector(FIRST_FIELD)?.focus();
  }, []);
  const pressStartedOnLayer = useRef(false);
  return (
    <div
      class="modal-layer"
      onMouseDown={(event) => {
        pressStartedOnLayer.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget && pressStartedOnLayer.current) onClose();
        pressStartedOnLayer.current = false;
      }}
    >
      <div ref={dialogRef} class={wide ? 'modal modal-wide' : 'modal'} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <div class="modal-header">
          <h2 id={titleId}>{title}</h2>
          <button type="button" class="modal-close" aria-label="Schließen" onClick={onClose}>
            ×
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}

// A labelled field with its message beneath; the message is tied to the
// field so that a screen reader reads it with the field.
export function FormField({ id, label, message, hint, children }) {
  return (
    <div class={message ? 'form-field has-message' : 'form-field'}>
      <label for={id}>{label}</label>
      {children}
      {message ? (
        <span id={`${id}-message`} class="form-message" role="alert">
          {message}
        </span>
      ) : hint ? (
        <span class="form-hint">{hint}</span>
      ) : null}
    </div>
  );
}

// The attributes a field carries while it has a message.
export function messageProps(id, message) {
  return message ? { 'aria-invalid': 'true', 'aria-describedby': `${id}-message` } : {};
}

// A text input in its labelled field; onValue receives each new text.
export function TextField({ id, label, message, hint, value, onValue, ...props }) {
  return (
    <FormField id={id} label={label} message={message} hint={hint}>
      <input id={id} type="text" value={value} onInput={(event) => onValue(event.currentTarget.value)} {...props} {...messageProps(id, message)} />
    </FormField>
  );
}

// A dialog around a form that sends a record: the backend's refusal above the
// fields, "Abbrechen" and "Speichern" below them.
// actions: further buttons of the footer, before the two that close the dialog;
// submitLabel: the sending button's word where it is not "Speichern".
export function FormDialog({
  title,
  wide = false,
  onClose,
  onSubmit,
  formRef,
  refusal,
  saving,
  actions = null,
  submitLabel = 'Speichern',
  children,
}) {
  return (
    <Modal title={title} onClose={onClose} wide={wide}>
      <form class="modal-form" autocomplete="off" onSubmit={onSubmit} ref={formRef} noValidate>
        <div class="modal-body">
          {refusal && (
            <div class="form-error" role="alert">
              {refusal}
            </div>
          )}
          {children}
        </div>
        <div class="modal-footer">
          {actions}
          <button type="button" class="btn" onClick={onClose}>
            Abbrechen
          </button>
          <button type="submit" class="btn btn-primary" disabled={saving}>
            {submitLabel}
          </button>
        </div>
      </form>
    </Modal>
  );
}
