import { act, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import SettingsPage from './SettingsPage.jsx';
import { deferred, fakePageFiles, installFakeBridge } from '../testing/fakeBridge.js';

const BACKUP_DIR = '/home/anna/.local/share/Trolvin/backups';

let consoleError;
let alert;

beforeEach(() => {
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete navigator.clipboard;
});

function backupButton() {
  return screen.getByRole('button', { name: /Backup jetzt erstellen|Erstelle Backup\.\.\./ });
}

const MONITOR_OFF = { installed: true, enabled: false, active: false };

// A settings file (null: none yet) and the page's commands.
async function showPage(handlers = {}, { settingsText = null } = {}) {
  const files = settingsText === null ? {} : { 'settings.json': settingsText };
  const bridge = installFakeBridge({
    get_backup_dir_path: () => BACKUP_DIR,
    list_backups: () => [],
    get_network_sharing: () => ({ enabled: false, address: 'https://werkstatt:8442', fingerprint: null }),
    get_device_tokens: () => [],
    get_monitor_service: () => MONITOR_OFF,
    ...fakePageFiles(files),
    ...handlers,
  });
  bridge.files = files;
  render(<SettingsPage />);
  return bridge;
}

describe('SettingsPage', () => {
  it('shows its texts and the backup folder', async () => {
    await showPage();
    expect(screen.getByRole('heading', { name: 'Einstellungen' })).toBeInTheDocument();
    expect(screen.getByText('Hier kannst du Trolvin konfigurieren.')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: '🗄️ Datenbank-Backup' })).toBeInTheDocument();
    expect(screen.getByText(/Automatische Backups werden bei Datenbank-Migrationen erstellt\./)).toHaveTextContent(
      'Automatische Backups werden bei Datenbank-Migrationen erstellt.Die letzten 5 Backups werden aufbewahrt.',
    );
    expect(await screen.findByText(BACKUP_DIR)).toBeInTheDocument();
    expect(screen.getByText('Backup-Verzeichnis:')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '📋 Kopieren' })).toHaveAttribute('title', 'Pfad kopieren');
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });

  it('hides the folder part when the path cannot be loaded and tells only the console', async () => {
    await showPage({
      get_backup_dir_path: () => {
        throw 'Datenverzeichnis nicht gefunden';
      },
    });
    await waitFor(() => expect(consoleError).toHaveBeenCalledWith('Fehler beim Laden des Backup-Pfads:', 'Datenverzeichnis nicht gefunden'));
    expect(screen.queryByText('Backup-Verzeichnis:')).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '📋 Kopieren' })).not.toBeInTheDocument();
    expect(backupButton()).toBeEnabled();
    expect(alert).not.toHaveBeenCalled();
  });

  it.each([
    ['success', (call) => call.resolve('trolvin_2025-03-14_091502.db'), '✅ Backup erstellt: trolvin_2025-03-14_091502.db'],
    ['failure', (call) => call.reject('Datenbank nicht gefunden'), '❌ Fehler: Datenbank nicht gefunden'],
  ])('backup %s: busy while running, then the status text', async (_, settle, statusText) => {
    const call = deferred();
    const bridge = await showPage({ create_manual_backup: () => call.promise });
    await screen.findByText(BACKUP_DIR);

    fireEvent.click(backupButton());
    expect(backupButton()).toHaveTextContent('Erstelle Backup...');
    expect(backupButton()).toBeDisabled();
    fireEvent.click(backupButton());
    expect(bridge.invoked('create_manual_backup')).toEqual([{}]);

    settle(call);
    expect(await screen.findByRole('status')).toHaveTextContent(statusText);
    expect(backupButton()).toHaveTextContent('Backup jetzt erstellen');
    expect(backupButton()).toBeEnabled();
    expect(screen.getByText(BACKUP_DIR)).toBeInTheDocument();
    expect(alert).not.toHaveBeenCalled();
  });

  it('clears the previous status when a new backup starts', async () => {
    let call = deferred();
    await showPage({ create_manual_backup: () => call.promise });
    fireEvent.click(backupButton());
    call.resolve('trolvin_2025-03-14_091502.db');
    expect(await screen.findByRole('status')).toHaveTextContent('✅ Backup erstellt: trolvin_2025-03-14_091502.db');

    call = deferred();
    fireEvent.click(backupButton());
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    call.resolve('trolvin_2025-03-14_091503.db');
    expect(await screen.findByRole('status')).toHaveTextContent('✅ Backup erstellt: trolvin_2025-03-14_091503.db');
  });

  it.each([
    ['accepted', () => Promise.resolve()],
    ['refused', () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'))],
  ])('copies the path and shows the confirmation for two seconds (clipboard %s)', async (_, write) => {
    const writeText = vi.fn(write);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await showPage();
    const copy = await screen.findByRole('button', { name: '📋 Kopieren' });

    vi.useFakeTimers();
    fireEvent.click(copy);
    expect(writeText).toHaveBeenCalledExactlyOnceWith(BACKUP_DIR);
    expect(screen.getByRole('status')).toHaveTextContent('📋 Pfad in Zwischenablage kopiert');

    act(() => vi.advanceTimersByTime(1999));
    expect(screen.getByRole('status')).toHaveTextContent('📋 Pfad in Zwischenablage kopiert');
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });
});

describe('SettingsPage: what the page offers besides backups', () => {
  it('says that the appearance follows the system, and sets the material table\'s row height, keeping its columns', async () => {
    const stored = { tables: { material: { visibleColumns: { location: false, label: true }, density: 'compact' } } };
    const bridge = await showPage({}, { settingsText: JSON.stringify(stored) });
    expect(screen.getByRole('heading', { name: '🎨 Darstellung' })).toBeInTheDocument();
    expect(screen.getByText('Hell oder dunkel: Trolvin folgt der Darstellung deines Systems.')).toBeInTheDocument();
    const compact = await screen.findByRole('radio', { name: 'Kompakt' });
    expect(compact).toBeChecked();
    expect(bridge.invoked('write_text')).toEqual([]);

    fireEvent.click(screen.getByRole('radio', { name: 'Komfortabel' }));
    expect(screen.getByRole('radio', { name: 'Komfortabel' })).toBeChecked();
    // The document the material page writes: its eight columns in order, the hidden one still hidden.
    expect(bridge.files['settings.json']).toBe(
      JSON.stringify(
        {
          tables: {
            material: {
              visibleColumns: {
                label: true,
                manufacturer: true,
                type: true,
                color_name: true,
                weight_remaining: true,
                stock_total: true,
                location: false,
                actions: true,
              },
              density: 'comfortable',
            },
          },
        },
        null,
        2,
      ),
    );
  });

  it('switches the printers\' background monitor as the "Drucker" page does', async () => {
    const bridge = await showPage({ set_monitor_service: ({ enabled }) => ({ installed: true, enabled, active: enabled }) });
    expect(screen.getByRole('heading', { name: '🖨️ Drucker' })).toBeInTheDocument();
    const box = await screen.findByRole('checkbox', { name: 'Im Hintergrund mitschreiben' });
    expect(box).not.toBeChecked();
    expect(screen.getByText('Drucke werden nur erfasst, solange dieses Fenster offen ist.')).toBeInTheDocument();
    fireEvent.click(box);
    await waitFor(() => expect(screen.getByText('Der Hintergrunddienst erfasst Drucke auch ohne Fenster.')).toBeInTheDocument());
    expect(bridge.invoked('set_monitor_service')).toEqual([{ enabled: true }]);
    expect(box).toBeChecked();
  });
});
