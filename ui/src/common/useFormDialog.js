// The state of a dialog's form: the fields as typed, the messages beside them
// (checked again while a field changes once they are shown), and the
// backend's refusal, which stays in the dialog with everything entered.
import { useRef, useState } from 'preact/hooks';
import { errorText } from './errorText.js';

const hasMessages = (messages) => Object.keys(messages).length > 0;

// initial: the form as it opens (or a function making it); check(form): the
// messages by field, empty when the form can be sent.
export function useFormDialog(initial, check) {
  const [form, setForm] = useState(initial);
  const [messages, setMessages] = useState({});
  const [refusal, setRefusal] = useState(null);
  const [saving, setSaving] = useState(false);
  const formRef = useRef(null);

  const change = (next) => {
    setForm(next);
    if (hasMessages(messages)) setMessages(check(next));
  };
  const update = (field, value) => change({ ...form, [field]: value });

  // Shows the form's messages; false when there are any (the first field with
  // a message then takes the focus).
  const accepted = () => {
    const found = check(form);
    setMessages(found);
    if (!hasMessages(found)) return true;
    // After the frame that draws the messages.
    setTimeout(() => formRef.current?.querySelector('[aria-invalid="true"]')?.focus(), 0);
    return false;
  };

  // The submit handler: checks first, then save(form); a refusal is shown and
  // logged after `failure`.
  const submitWith = (save, failure) => async (event) => {
    event.preventDefault();
    if (!accepted()) return;
    setSaving(true);
    setRefusal(null);
    try {
      await save(form);
    } catch (error) {
      console.error(failure, error);
      setRefusal(errorText(error));
      setSaving(false);
    }
  };

  return { form, messages, refusal, saving, formRef, change, update, accepted, submitWith };
}
