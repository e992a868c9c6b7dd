// The filaments to buy again: below their minimum, with how many and the last
// price; the list can be copied as text.
import { useState } from 'preact/hooks';
import { ColourDot } from '../common/colorSwatch.jsx';
import { copyText } from '../common/clipboard.js';
import { filamentName, restockLine, restockText } from '../common/restockText.js';

export default function RestockPanel({ entries, onClose }) {
  const [copied, setCopied] = useState(null);
  const copy = async () => setCopied(await copyText(restockText(entries)));
  return (
    <section class="restock-panel" aria-labelledby="restock-title">
      <div class="restock-header">
        <h2 id="restock-title">Nachkaufen</h2>
        <button type="button" class="material-button" disabled={entries.length === 0} onClick={copy}>
          Als Text kopieren
        </button>
        {copied !== null && (
          <span class="muted small" role="status">
            {copied ? 'Kopiert' : 'Kopieren nicht möglich'}
          </span>
        )}
        <button type="button" class="material-button restock-close" onClick={onClose}>
          Schließen
        </button>
      </div>
      {entries.length === 0 ? (
        <p class="muted">Nichts nachzukaufen.</p>
      ) : (
        <ul class="restock-entries">
          {entries.map((entry) => (
            <li key={entry.key} class="restock-entry" title={restockLine(entry)}>
              <ColourDot className="color-dot" color={entry.color} />
              <strong>{entry.to_buy} ×</strong> <span>{filamentName(entry)}</span>
              <span class="muted small">
                {' '}
                Bestand {entry.stock} / Minimum {entry.min}
              </span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
