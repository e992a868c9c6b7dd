import { useEffect, useRef, useState } from 'preact/hooks';
import { createManualBackup, getBackupDirPath } from '../api/backups.js';
import { copyText } from '../common/clipboard.js';
import { errorText } from '../common/errorText.js';
import { useOtherInventory } from '../common/otherInventory.js';
import OwnerOnly from '../common/OwnerOnly.jsx';
import BackupList from './BackupList.jsx';
import ExchangeActions from './ExchangeActions.jsx';
import InventoryConnect from './InventoryConnect.jsx';
import MonitorToggle from './MonitorToggle.jsx';
import NetworkSharing from './NetworkSharing.jsx';
import TableDensitySetting from './TableDensitySetting.jsx';

const COPY_CONFIRMATION_MS = 2000;

export default function SettingsPage() {
  const { connection } = useOtherInventory();
  const [backupDir, setBackupDir] = useState('');
  const [status, setStatus] = useState('');
  const [busy, setBusy] = useState(false);
  const [backupsVersion, setBackupsVersion] = useState(0);
  const mounted = useRef(true);
  const clearTimer = useRef(null);
  // Guards against a second backup before the disabled button is drawn.
  const running = useRef(false);

  useEffect(() => {
    mounted.current = true;
    // Another PC's backups are that PC's alone.
    if (connection) return undefined;
    getBackupDirPath()
      .then((path) => {
        if (mounted.current) setBackupDir(path);
      })
      .catch((error) => {
        console.error('Fehler beim Laden des Backup-Pfads:', error);
      });
    return () => {
      mounted.current = false;
      clearTimeout(clearTimer.current);
    };
  }, []);

  const createBackup = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setStatus('');
    let text;
    try {
      const fileName = await createManualBackup();
      text = '✅ Backup erstellt: ' + fileName;
      setBackupsVersion((version) => version + 1);
    } catch (error) {
      text = '❌ Fehler: ' + errorText(error);
    }
    running.current = false;
    if (!mounted.current) return;
    setStatus(text);
    setBusy(false);
  };

  const copyPath = () => {
    if (!backupDir) return;
    // The confirmation is shown whether the copy worked or not.
    copyText(backupDir).catch(() => {});
    setStatus('📋 Pfad in Zwischenablage kopiert');
    clearTimeout(clearTimer.current);
    clearTimer.current = setTimeout(() => setStatus(''), COPY_CONFIRMATION_MS);
  };

  // On another PC's inventory, what only that PC does stands in place of its sections.
  const ownerOnly = connection && <OwnerOnly host={connection.host} />;

  return (
    <div class="settings-page">
      <h1>Einstellungen</h1>
      <p>Hier kannst du Trolvin konfigurieren.</p>
      {connection && <InventoryConnect />}

      <section class="settings-section">
        <h2>🎨 Darstellung</h2>
        <p>Hell oder dunkel: Trolvin folgt der Darstellung deines Systems.</p>
        <TableDensitySetting />
      </section>

      <section class="settings-section">
        <h2>🖨️ Drucker</h2>
        <MonitorToggle />
        {connection ? (
          <p class="muted small">
            Die Drucker des Inventars auf {connection.host} siehst du auf der Seite „Drucker“ und belegst dort ihre
            Slots. Hinzufügen und verbinden kann man Drucker nur an jenem PC.
          </p>
        ) : (
          <p class="muted small">Drucker hinzufügen und verbinden kannst du auf der Seite „Drucker“.</p>
        )}
      </section>

      <section class="settings-section">
        <h2>🗄️ Datenbank-Backup</h2>
        {ownerOnly || (
          <>
            <p>
              Automatische Backups werden bei Datenbank-Migrationen erstellt.
              <br />
              Die letzten 5 Backups werden aufbewahrt.
            </p>

            <button type="button" class="btn btn-primary" disabled={busy} onClick={createBackup}>
              {busy ? 'Erstelle Backup...' : 'Backup jetzt erstellen'}
            </button>

            {status && (
              <div class="settings-status" role="status">
                {status}
              </div>
            )}

            {backupDir && (
              <div class="backup-dir">
                <hr />
                <div class="backup-dir-label">Backup-Verzeichnis:</div>
                <div class="backup-dir-row">
                  <code class="backup-dir-path">{backupDir}</code>
                  <button type="button" class="btn" title="Pfad kopieren" onClick={copyPath}>
                    📋 Kopieren
                  </button>
                </div>
              </div>
            )}

            <BackupList version={backupsVersion} />
          </>
        )}
      </section>

      <section class="settings-section">
        <h2>📤 Export und Import</h2>
        {ownerOnly || (
          <>
            <p>Der Bestand als Tabelle (CSV) oder JSON-Datei.</p>
            <ExchangeActions />
          </>
        )}
      </section>

      {connection ? (
        <section class="settings-section">
          <h2>📡 Im Netzwerk freigeben</h2>
          {ownerOnly}
        </section>
      ) : (
        <>
          <NetworkSharing />
          <InventoryConnect />
        </>
      )}
    </div>
  );
}
