import { useRef, useState } from 'preact/hooks';
import { errorText } from './errorText.js';
import FormatSelect from './FormatSelect.jsx';
import './ExportControl.css';

function rowCount(count) {
  return count === 1 ? '1 Zeile' : `${count} Zeilen`;
}

// "Exportieren…" of a page's list: the format, then the shell's save dialog.
// exportTo(format) answers {file, count}, or null when the dialog was cancelled;
// countText(count) words the count ("3 Zeilen").
export default function ExportControl({ exportTo, countText = rowCount }) {
  const [format, setFormat] = useState('csv');
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState('');
  const running = useRef(false);

  const exportNow = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      const written = await exportTo(format);
      if (written) setStatus(`✅ ${countText(written.count)} exportiert nach ${written.file}`);
    } catch (error) {
      setStatus('❌ Fehler: ' + errorText(error));
    }
    running.current = false;
    setBusy(false);
  };

  return (
    <div class="export-control">
      <FormatSelect value={format} onChange={setFormat} />
      <button type="button" class="btn" disabled={busy} onClick={exportNow}>
        Exportieren…
      </button>
      {status && (
        <span class="exchange-status" role="status">
          {status}
        </span>
      )}
    </div>
  );
}
