import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import BackupList, { backupSize } from './BackupList.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';

const BACKUPS = [
  { file: 'trolvin_2026-12-15_141502.db', created_at: '2026-12-15T14:15:02', size: 2_621_440, spools: 12, sound: true },
  { file: 'trolvin_2026-12-14_090000.db', created_at: '2026-12-14T09:00:00', size: 8192, spools: null, sound: false },
  { file: 'trolvin_2026-12-01_080000.db', created_at: '2026-12-01T08:00:00', size: 40_960, spools: 1, sound: true },
];

function entries() {
  return within(screen.getByRole('list', { name: 'Backups' })).getAllByRole('listitem');
}

function restoreButton() {
  return screen.getByRole('button', { name: /Wiederherstellen|Stelle wieder her/ });
}

describe('BackupList', () => {
  it('lists the backups in the given order with German date, size and spools, a damaged one not choosable', async () => {
    installFakeBridge({ list_backups: () => BACKUPS });
    render(<BackupList />);
    await screen.findByRole('list', { name: 'Backups' });
    expect(entries().map((entry) => entry.textContent)).toEqual([
      '15.12.2026, 14:15:022,5 MB12 Spulen',
      '14.12.2026, 09:00:008 KB⚠️ beschädigt',
      '01.12.2026, 08:00:0040 KB1 Spule',
    ]);
    const radios = screen.getAllByRole('radio');
    expect(radios.map((radio) => radio.disabled)).toEqual([false, true, false]);
    expect(restoreButton()).toBeDisabled();
    fireEvent.click(radios[1]);
    expect(restoreButton()).toBeDisabled();
  });

  it('shows why each backup was made, and nothing where the reason is unknown', async () => {
    const reasons = ['vor Wiederherstellung', 'manuell', null];
    installFakeBridge({ list_backups: () => BACKUPS.map((backup, i) => ({ ...backup, reason: reasons[i] })) });
    render(<BackupList />);
    await screen.findByRole('list', { name: 'Backups' });
    const shown = entries().map((entry) => entry.querySelector('.backup-reason')?.textContent ?? null);
    expect(shown).toEqual(reasons);
  });

  it.each([
    [512, '1 KB'],
    [1_048_575, '1024 KB'],
    [1_048_576, '1,0 MB'],
    [52_428_800, '50,0 MB'],
  ])('size %i reads %s', (bytes, text) => {
    expect(backupSize(bytes)).toBe(text);
  });

  it('asks first, restores the chosen backup, lets the window reload and lists again', async () => {
    const onRestored = vi.fn();
    const bridge = installFakeBridge({ list_backups: () => BACKUPS, ask: () => true, restore_backup: () => null });
    render(<BackupList onRestored={onRestored} />);
    await screen.findByRole('list', { name: 'Backups' });
    fireEvent.click(screen.getAllByRole('radio')[2]);
    fireEvent.click(restoreButton());

    expect(await screen.findByRole('status')).toHaveTextContent('✅ Wiederhergestellt: 01.12.2026, 08:00:00');
    expect(bridge.ops('ask')[0].text).toBe(
      'Sicherung vom 01.12.2026, 08:00:00 wiederherstellen? Der jetzige Stand wird vorher gesichert.',
    );
    expect(bridge.invoked('restore_backup')).toEqual([{ file: 'trolvin_2026-12-01_080000.db' }]);
    expect(onRestored).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(bridge.invoked('list_backups')).toHaveLength(2));
  });

  it('does nothing when the question is answered no, and shows a failing restore', async () => {
    const onRestored = vi.fn();
    let answer = false;
    const bridge = installFakeBridge({
      list_backups: () => BACKUPS,
      ask: () => answer,
      restore_backup: () => {
        throw 'Die Datenbank wird gerade von einem anderen Programm benutzt';
      },
    });
    render(<BackupList onRestored={onRestored} />);
    await screen.findByRole('list', { name: 'Backups' });
    fireEvent.click(screen.getAllByRole('radio')[0]);
    fireEvent.click(restoreButton());
    await waitFor(() => expect(bridge.ops('ask')).toHaveLength(1));
    expect(bridge.invoked('restore_backup')).toEqual([]);

    answer = true;
    fireEvent.click(restoreButton());
    expect(await screen.findByRole('status')).toHaveTextContent(
      '❌ Fehler: Die Datenbank wird gerade von einem anderen Programm benutzt',
    );
    expect(onRestored).not.toHaveBeenCalled();
  });

  it('opens the backup folder through the shell, naming no path', async () => {
    const bridge = installFakeBridge({ list_backups: () => [], open_backup_folder: () => null });
    render(<BackupList />);
    expect(await screen.findByText('Noch keine Backups.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Backup-Ordner öffnen' }));
    await waitFor(() => expect(bridge.ops('open_backup_folder')).toEqual([{ op: 'open_backup_folder' }]));
  });
});
