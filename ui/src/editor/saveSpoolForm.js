// The one save of an editor's form, shared by its two hosts (the header menu
// and the material page): convert the form, send the record, and report a
// refusal. The host decides what follows a successful save.
import { setMinStock } from '../api/restock.js';
import { saveSpool } from '../api/spools.js';
import { quotedErrorText } from '../common/errorText.js';
import { filamentKey } from '../common/filamentKey.js';
import { formToSpool } from './spoolForm.js';

// existingSpool is the record being edited, or null for a new spool.
// Resolves true once saved; false after reporting a failure, the editor's
// entries untouched.
// A typed minimum is stored for the saved spool's filament after the spool
// itself; an empty one removes it. Its failure is reported, yet the spool is
// saved, so the editor closes all the same.
export async function saveSpoolForm(form, existingSpool) {
  let saved;
  try {
    saved = await saveSpool(formToSpool(form, existingSpool), existingSpool);
  } catch (error) {
    console.error('Fehler beim Speichern:', error);
    window.alert('Fehler beim Speichern: ' + quotedErrorText(error));
    return false;
  }
  if (form.min_stock_typed && saved) {
    try {
      await setMinStock(filamentKey(saved), Number.isFinite(form.min_stock) ? form.min_stock : 0);
    } catch (error) {
      console.error('Fehler beim Speichern des Mindestbestands:', error);
      window.alert('Fehler beim Speichern des Mindestbestands: ' + quotedErrorText(error));
    }
  }
  return true;
}
