// The page's way to delete a record: ask first, then delete, and say why when
// it failed. ask and remove are the api calls (common/ does not reach the
// bridge itself). Answers true once the record is deleted.
import { quotedErrorText } from './errorText.js';

export async function confirmAndDelete({ ask, question, title, remove }) {
  let confirmed;
  try {
    confirmed = await ask(question, { title, kind: 'warning' });
  } catch (error) {
    console.error('Fehler beim Löschen:', error);
    return false;
  }
  if (!confirmed) return false;
  try {
    await remove();
  } catch (error) {
    console.error('Fehler beim Löschen:', error);
    window.alert('Fehler beim Löschen: ' + quotedErrorText(error));
    return false;
  }
  return true;
}
