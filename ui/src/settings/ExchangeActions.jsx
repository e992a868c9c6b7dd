import { useRef, useState } from 'preact/hooks';
import { exportSpools, importChosen, previewImport } from '../api/exchange.js';
import { errorText } from '../common/errorText.js';
import ExportControl from '../common/ExportControl.jsx';
import ImportPreviewDialog from './ImportPreviewDialog.jsx';

function spoolCount(count) {
  return count === 1 ? '1 Spule' : `${count} Spulen`;
}

// "Exportieren…" and "Importieren…" of the inventory. The shell shows its file
// dialogs; a cancelled dialog changes nothing; the export tells its own
// outcome. `onImported` runs after an import was written, for the host to load
// its data again.
export default function ExchangeActions({ onImported = () => {} }) {
  const [preview, setPreview] = useState(null);
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState('');
  const running = useRef(false);

  // One dialog or command at a time; the status tells how it ended.
  const run = async (work) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await work();
    } catch (error) {
      setStatus('❌ Fehler: ' + errorText(error));
    }
    running.current = false;
    setBusy(false);
  };

  const chooseImport = () =>
    run(async () => {
      setStatus('');
      const found = await previewImport();
      if (found) setPreview(found);
    });

  const importNow = () =>
    run(async () => {
      try {
        const done = await importChosen();
        setStatus(`✅ Importiert aus ${done.file}: ${done.new} neu, ${done.updated} aktualisiert`);
      } finally {
        setPreview(null);
      }
      onImported();
    });

  return (
    <div class="exchange-actions">
      <ExportControl exportTo={exportSpools} countText={spoolCount} />
      <button type="button" class="btn" disabled={busy} onClick={chooseImport}>
        Importieren…
      </button>
      {status && (
        <span class="exchange-status" role="status">
          {status}
        </span>
      )}
      {preview && (
        <ImportPreviewDialog preview={preview} busy={busy} onImport={importNow} onCancel={() => setPreview(null)} />
      )}
    </div>
  );
}
