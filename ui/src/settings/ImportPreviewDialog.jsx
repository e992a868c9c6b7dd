// What an import would do, shown before anything is written: counts, ignored
// columns, and every refused entry. "Importieren" is offered only when nothing
// is refused, as the import is all or nothing.

// A JSON file has records and keys where a table has lines and columns.
function placeLabels(format) {
  return format === 'json' ? ['Datensatz', 'Feld'] : ['Zeile', 'Spalte'];
}

// The inventory document's further lists, as the preview counts them.
const LIST_LABELS = [
  ['projects', 'Projekte'],
  ['prints', 'Drucke'],
  ['journal', 'Protokoll'],
];

function listCounts(preview) {
  return LIST_LABELS.filter(([key]) => preview[key]).map(
    ([key, label]) => `${label}: ${preview[key].new} neu, ${preview[key].updated} aktualisiert`,
  );
}

// The stored spools the file does not name: an import never removes them.
function leftAloneText(count) {
  return count === 1
    ? '1 Spule steht nicht in der Datei und bleibt unverändert'
    : `${count} Spulen stehen nicht in der Datei und bleiben unverändert`;
}

export default function ImportPreviewDialog({ preview, busy, onImport, onCancel }) {
  const refusedTotal = preview.refused_total ?? preview.refused.length;
  const hidden = refusedTotal - preview.refused.length;
  const [place, column] = placeLabels(preview.format);
  return (
    <div class="modal-backdrop">
      <div class="modal import-preview" role="dialog" aria-modal="true" aria-labelledby="import-preview-title">
        <h2 id="import-preview-title">Import-Vorschau: {preview.file}</h2>
        <p class="import-preview-counts">
          {preview.new} neu, {preview.updated} aktualisiert
        </p>
        {preview.not_in_file > 0 && <p class="import-preview-left-alone">{leftAloneText(preview.not_in_file)}</p>}
        {listCounts(preview).length > 0 && <p class="import-preview-lists">{listCounts(preview).join('; ')}</p>}
        {preview.unknown_columns.length > 0 && (
          <p class="import-preview-unknown">Unbekannte Spalten (ignoriert): {preview.unknown_columns.join(', ')}</p>
        )}
        {refusedTotal > 0 && (
          <>
            <p class="import-preview-refused-note" role="alert">
              {refusedTotal === 1 ? '1 Eintrag kann' : `${refusedTotal} Einträge können`} nicht gelesen werden; es wird
              nichts importiert.
            </p>
            <table class="import-preview-refused">
              <thead>
                <tr>
                  <th>{place}</th>
                  <th>{column}</th>
                  <th>Grund</th>
                </tr>
              </thead>
              <tbody>
                {preview.refused.map((refusal, index) => (
                  <tr key={index}>
                    <td>{refusal.line}</td>
                    <td>{refusal.column ?? '–'}</td>
                    <td>{refusal.reason}</td>
                  </tr>
                ))}
              </tbody>
            </table>
            {hidden > 0 && <p>… und {hidden} weitere</p>}
          </>
        )}
        <div class="modal-actions">
          <button type="button" class="btn" onClick={onCancel} disabled={busy}>
            Abbrechen
          </button>
          {refusedTotal === 0 && (
            <button type="button" class="btn btn-primary" onClick={onImport} disabled={busy}>
              {busy ? 'Importiere...' : 'Importieren'}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
