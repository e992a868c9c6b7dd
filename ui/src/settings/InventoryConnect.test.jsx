import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { OtherInventory } from '../common/otherInventory.js';
import { fakePageFiles, installFakeBridge } from '../testing/fakeBridge.js';
import SettingsPage from './SettingsPage.jsx';

const LINK = `https://werkstatt-pc:8442/#token=${'a'.repeat(64)}&fingerprint=SHA256:AB`;
const FOUND = { name: 'Trolvin auf werkstatt-pc', address: 'fe80::1', port: 8442, fingerprint: 'SHA256:AB' };

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

function showSettings(connection, handlers = {}) {
  const changed = vi.fn();
  const bridge = installFakeBridge({
    get_backup_dir_path: () => '/home/anna/.local/share/Trolvin/backups',
    list_backups: () => [],
    get_network_sharing: () => ({ enabled: false, address: 'https://werkstatt:8442', fingerprint: null }),
    get_device_tokens: () => [],
    get_monitor_service: () => ({ installed: true, enabled: false, active: false }),
    ...fakePageFiles({}),
    ...handlers,
  });
  render(
    <OtherInventory.Provider value={{ connection, changed }}>
      <SettingsPage />
    </OtherInventory.Provider>,
  );
  return { bridge, changed };
}

async function openDialog() {
  fireEvent.click(await screen.findByRole('button', { name: 'Mit Inventar im Netzwerk verbinden' }));
  return screen.findByRole('dialog', { name: 'Mit Inventar im Netzwerk verbinden' });
}

describe('Mit Inventar im Netzwerk verbinden', () => {
  it('connects with the pairing link and the address of a server found nearby', async () => {
    const { bridge, changed } = showSettings(null, {
      find_inventories: () => ({ available: true, found: [FOUND] }),
      connect_inventory: () => ({ host: 'fe80::1', port: 8442 }),
    });
    await openDialog();
    fireEvent.click(await screen.findByRole('button', { name: /Trolvin auf werkstatt-pc/ }));
    expect(screen.getByLabelText('Adresse (wenn nötig)').value).toBe('[fe80::1]:8442');
    fireEvent.input(screen.getByLabelText('Kopplungslink'), { target: { value: `  ${LINK} ` } });
    fireEvent.click(screen.getByRole('button', { name: 'Verbinden' }));
    await waitFor(() => expect(changed).toHaveBeenCalled());
    expect(bridge.ops('connect_inventory')).toEqual([{ op: 'connect_inventory', link: LINK, address: '[fe80::1]:8442' }]);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('keeps the dialog open with the refusal, and says when nothing can be searched', async () => {
    const refusal = 'werkstatt-pc zeigt nicht das Zertifikat des Kopplungslinks: nichts gesendet. Bitte neu koppeln.';
    const { changed } = showSettings(null, {
      find_inventories: () => ({ available: false, found: [] }),
      connect_inventory: () => {
        throw refusal;
      },
    });
    const dialog = await openDialog();
    expect(await screen.findByText(/mDNS\) ist hier nicht verfügbar: bitte die Adresse eingeben/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Verbinden' }).disabled).toBe(true);
    fireEvent.input(screen.getByLabelText('Kopplungslink'), { target: { value: LINK } });
    fireEvent.click(screen.getByRole('button', { name: 'Verbinden' }));
    expect((await screen.findByRole('alert')).textContent).toBe(refusal);
    expect(dialog.isConnected).toBe(true);
    expect(changed).not.toHaveBeenCalled();
  });

  it.each([
    [null, 'Drucker hinzufügen und verbinden kannst du auf der Seite „Drucker“.'],
    [
      { host: 'werkstatt-pc', port: 8442 },
      'Die Drucker des Inventars auf werkstatt-pc siehst du auf der Seite „Drucker“ und belegst dort ihre Slots. ' +
        'Hinzufügen und verbinden kann man Drucker nur an jenem PC.',
    ],
  ])('connected to %j, the printers\' hint says what holds there', async (connection, hint) => {
    showSettings(connection);
    const section = (await screen.findByRole('heading', { name: '🖨️ Drucker' })).closest('section');
    await waitFor(() => expect(section.querySelector('p.small').textContent).toBe(hint));
  });

  it('on another PC shows what only the owner does as such, asks none of it, and offers "Trennen"', async () => {
    const { bridge, changed } = showSettings({ host: 'werkstatt-pc', port: 8442 }, { disconnect_inventory: () => null });
    expect(await screen.findByText(/arbeitet mit dem Inventar auf/)).toBeTruthy();
    // Backups, export and import, sharing and the background service.
    expect(screen.getAllByText('Nur am PC, dem das Inventar gehört (werkstatt-pc).')).toHaveLength(4);
    expect(screen.queryByRole('button', { name: 'Backup jetzt erstellen' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Trennen' }));
    await waitFor(() => expect(changed).toHaveBeenCalled());
    // Only this window's own settings file is read besides.
    const asked = bridge.calls.map((m) => m.command ?? m.op).filter((name) => !['exists', 'mkdir', 'read_text', 'write_text'].includes(name));
    expect(asked).toEqual(['disconnect_inventory']);
  });
});
