import { useEffect, useRef, useState } from 'preact/hooks';
import { listBackups, openBackupFolder, restoreBackup } from '../api/backups.js';
import { ask } from '../api/dialogs.js';
import { errorText } from '../common/errorText.js';
import { germanDateTimeSeconds } from '../common/dates.js';

export function backupSize(bytes) {
  if (bytes < 1024 * 1024) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1).replace('.', ',')} MB`;
}

export function backupLabel(backup) {
  return backup.created_at ? germanDateTimeSeconds(backup.created_at) : backup.file;
}

// The backups, newest first (the backend's order). A damaged one is shown but
// cannot be chosen. Restoring asks first; `onRestored` then lets the window
// load its data again. `version` changes when a new backup was made.
export default function BackupList({ version = 0, onRestored = () => {} }) {
  const [backups, setBackups] = useState(null);
  const [chosen, setChosen] = useState(null);
  const [status, setStatus] = useState('');
  const [busy, setBusy] = useState(false);
  const mounted = useRef(true);

  const load = async () => {
    try {
      const list = await listBackups();
      if (!mounted.current) return;
      setBackups(list);
      setChosen((file) => (list.some((backup) => backup.sound && backup.file === file) ? file : null));
    } catch (error) {
      if (mounted.current) setStatus('❌ Fehler: ' + errorText(error));
    }
  };

  useEffect(() => {
    mounted.current = true;
    load();
    return () => {
      mounted.current = false;
    };
  }, [version]);

  const restore = async () => {
    const backup = backups?.find((candidate) => candidate.file === chosen);
    if (!backup || busy) return;
    const yes = await ask(
      `Sicherung vom ${backupLabel(backup)} wiederherstellen? Der jetzige Stand wird vorher gesichert.`,
      { title: 'Wiederherstellen', kind: 'warning' },
    );
    if (!yes) return;
    setBusy(true);
    try {
      await restoreBackup(backup.file);
      setStatus(`✅ Wiederhergestellt: ${backupLabel(backup)}`);
      onRestored();
    } catch (error) {
      setStatus('❌ Fehler: ' + errorText(error));
    }
    if (!mounted.current) return;
    setBusy(false);
    await load();
  };

  const openFolder = async () => {
    try {
      await openBackupFolder();
    } catch (error) {
      setStatus('❌ Fehler: ' + errorText(error));
    }
  };

  return (
    <div class="backup-list">
      <h3>Wiederherstellen</h3>
      {backups && backups.length === 0 && <p>Noch keine Backups.</p>}
      {backups && backups.length > 0 && (
        <ul class="backup-entries" aria-label="Backups">
          {backups.map((backup) => (
            <li key={backup.file} class={backup.sound ? 'backup-entry' : 'backup-entry backup-damaged'}>
              <label title={backup.file}>
                <input
                  type="radio"
                  name="backup"
                  value={backup.file}
                  checked={chosen === backup.file}
                  disabled={!backup.sound || busy}
                  onChange={() => backup.sound && setChosen(backup.file)}
                />
                <span class="backup-date">{backupLabel(backup)}</span>
                {backup.reason && <span class="backup-reason">{backup.reason}</span>}
                <span class="backup-size">{backupSize(backup.size)}</span>
                <span class="backup-spools">
                  {backup.sound ? `${backup.spools} ${backup.spools === 1 ? 'Spule' : 'Spulen'}` : '⚠️ beschädigt'}
                </span>
              </label>
            </li>
          ))}
        </ul>
      )}
      <div class="backup-actions">
        <button type="button" class="btn" disabled={!chosen || busy} onClick={restore}>
          {busy ? 'Stelle wieder her...' : 'Wiederherstellen'}
        </button>
        <button type="button" class="btn" onClick={openFolder}>
          Backup-Ordner öffnen
        </button>
      </div>
      {status && (
        <div class="settings-status backup-status" role="status">
          {status}
        </div>
      )}
    </div>
  );
}
