// The one save of an editor's form, shared by its two hosts (the header menu
// and the material page): convert the form, send the record, and report a
// refusal. The host decides what follows a successful save.
import { saveSpool } from '../api/spools.js';
import { quotedErrorText } from '../common/errorText.js';
import { formToSpool } from './spoolForm.js';

// existingSpool is the record being edited, or null for a new spool.
// Resolves true once saved; false after reporting a failure, the editor's
// entries untouched.
export async function saveSpoolForm(form, existingSpool) {
  try {
    await saveSpool(formToSpool(form, existingSpool));
    return true;
  } catch (error) {
    console.error('Fehler beim Speichern:', error);
    window.alert('Fehler beim Speichern: ' + quotedErrorText(error));
    return false;
  }
}
