// A sliced file's summary, read by the shell from its file dialog or from a
// drop on the window; a file it cannot read is explained to the user.
import { quotedErrorText } from '../common/errorText.js';

// read: the api call that reads the file. Answers the summary, or null when the
// user cancelled or the file could not be read.
export async function readPrintFile(read) {
  try {
    return (await read()) ?? null;
  } catch (error) {
    console.error('Fehler beim Lesen der Datei:', error);
    window.alert('Fehler beim Lesen der Datei: ' + quotedErrorText(error));
    return null;
  }
}
