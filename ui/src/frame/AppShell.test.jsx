import { render, screen, fireEvent, waitFor, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import userEvent from '@testing-library/user-event';
import AppShell from './AppShell.jsx';
import { installInputPolicy } from '../common/inputPolicy.js';
import { installFakeBridge } from '../testing/fakeBridge.js';

const NAV_LABELS = ['Übersicht', 'Material', 'Drucke', 'Drucker', 'Projekte', 'Protokoll', 'Einstellungen'];

// Everything the pages load when they are shown: an empty inventory and a settings file.
function pageData(extra = {}) {
  return {
    get_spools: () => [],
    get_inventory_summary: () => ({ spools: 0, nearly_empty: 0, change_token: '0-0' }),
    get_backup_dir_path: () => '/home/anna/.local/share/Trolvin/backups',
    list_backups: () => [],
    get_network_sharing: () => ({ enabled: false, address: 'https://werkstatt:8442', fingerprint: null }),
    get_device_tokens: () => [],
    get_custom_templates: () => [],
    get_prints: () => [],
    get_usage_stats: () => [],
    get_projects: () => [],
    get_journal: () => [],
    get_min_stocks: () => [],
    get_restock_list: () => [],
    get_printers: () => [],
    get_monitor_service: () => ({ installed: true, enabled: false, active: false }),
    exists: () => true,
    read_text: () => '{}',
    mkdir: () => null,
    write_text: () => null,
    ...extra,
  };
}

function navigation() {
  return within(screen.getByRole('navigation'));
}

function navItem(label) {
  return navigation().getByRole('button', { name: label });
}

function activeItems() {
  return navigation()
    .getAllByRole('button')
    .filter((item) => item.getAttribute('aria-current') === 'page')
    .map((item) => item.textContent);
}

function newButton() {
  return screen.queryByRole('button', { name: '+ Neu ▼' });
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

describe('AppShell frame', () => {
  it('starts on the dashboard with "Übersicht" active and "+ Neu " in the header', async () => {
    installFakeBridge(pageData());
    render(<AppShell />);
    expect(navigation().getAllByRole('button').map((item) => item.textContent)).toEqual(NAV_LABELS);
    expect(screen.getByText('Trolvin')).toBeInTheDocument();
    expect(activeItems()).toEqual(['Übersicht']);
    expect(newButton()).toHaveTextContent('+ Neu ▼');
    expect(await screen.findByText('Davon 0 fast leer')).toBeInTheDocument();
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
  });

  it.each([
    ['Material', false, null],
    ['Drucke', true, 'Druckaufträge'],
    ['Drucker', false, 'Drucker'],
    ['Projekte', true, 'Projekte'],
    ['Protokoll', false, 'Protokoll'],
    ['Einstellungen', false, 'Einstellungen'],
    ['Übersicht', true, null],
  ])('switching to "%s": "+ Neu " shown %s', async (label, showsNew, heading) => {
    installFakeBridge(pageData());
    render(<AppShell />);
    // start from a page without the button so that both directions are seen
    fireEvent.click(navItem('Protokoll'));
    expect(newButton()).toBeNull();
    fireEvent.click(navItem(label));
    expect(activeItems()).toEqual([label]);
    expect(newButton() !== null).toBe(showsNew);
    if (heading) expect(screen.getByRole('heading', { level: 1, name: heading })).toBeInTheDocument();
    if (label === 'Übersicht') expect(await screen.findByText('Davon 0 fast leer')).toBeInTheDocument();
  });

  it.each([
    ['Druckaufträge', 'Drucke', 'Noch keine Drucke erfasst.'],
    ['Drucker', 'Drucker', 'Noch kein Drucker eingerichtet.'],
    ['Projekte', 'Projekte', 'Noch keine Projekte.'],
    ['Protokoll', 'Protokoll', 'Keine Ereignisse.'],
  ])('page "%s" shows its empty state', async (heading, label, emptyText) => {
    installFakeBridge(pageData());
    render(<AppShell />);
    fireEvent.click(navItem(label));
    const main = within(screen.getByRole('main'));
    expect(main.getByRole('heading', { name: heading })).toBeInTheDocument();
    expect(await main.findByText(emptyText)).toBeInTheDocument();
  });

  it('opens the material page from the dashboard stock card', async () => {
    installFakeBridge(pageData());
    render(<AppShell />);
    fireEvent.click(await screen.findByRole('button', { name: /Bestand \(Spulen\)/ }));
    expect(activeItems()).toEqual(['Material']);
    expect(newButton()).toBeNull();
  });

  it('loads the dashboard again each time it is shown', async () => {
    const bridge = installFakeBridge(pageData());
    render(<AppShell />);
    await screen.findByText('Davon 0 fast leer');
    // The projects page loads no spools of its own (the prints page does).
    fireEvent.click(navItem('Projekte'));
    fireEvent.click(navItem('Übersicht'));
    await screen.findByText('Davon 0 fast leer');
    expect(bridge.invoked('get_inventory_summary')).toHaveLength(2);
    await waitFor(() => expect(bridge.invoked('get_usage_stats')).toHaveLength(2));
    expect(bridge.invoked('get_prints')).toEqual([{ limit: 1 }, { limit: 1 }]);
  });
});

describe('AppShell header menu', () => {
  it('"Neuer Druck" shows "Druckaufträge" with "Drucke" active and its form open', async () => {
    installFakeBridge(pageData());
    render(<AppShell />);
    fireEvent.click(newButton());
    const menu = screen.getByRole('menu');
    expect(within(menu).getAllByRole('menuitem').map((entry) => entry.textContent)).toEqual(['Neue Spule', 'Neuer Druck']);

    fireEvent.click(within(menu).getByRole('menuitem', { name: 'Neuer Druck' }));
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Druckaufträge' })).toBeInTheDocument();
    expect(await screen.findByRole('dialog', { name: 'Druck erfassen' })).toBeInTheDocument();
    expect(activeItems()).toEqual(['Drucke']);
    expect(newButton()).toBeInTheDocument();
  });

  it('"Neuer Druck" opens the form again on the prints page, and only when chosen', async () => {
    installFakeBridge(pageData());
    render(<AppShell />);
    fireEvent.click(newButton());
    fireEvent.click(screen.getByRole('menuitem', { name: 'Neuer Druck' }));
    const dialog = await screen.findByRole('dialog', { name: 'Druck erfassen' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Abbrechen' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    // Leaving and coming back by the navigation shows the list without the form.
    fireEvent.click(navItem('Projekte'));
    fireEvent.click(navItem('Drucke'));
    expect(await screen.findByText('Noch keine Drucke erfasst.')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    fireEvent.click(newButton());
    fireEvent.click(screen.getByRole('menuitem', { name: 'Neuer Druck' }));
    expect(await screen.findByRole('dialog', { name: 'Druck erfassen' })).toBeInTheDocument();
  });

  it('closes on a press outside, and that click still does what it says', async () => {
    const bridge = installFakeBridge(pageData());
    const user = userEvent.setup();
    render(<AppShell />);
    await screen.findByText('Davon 0 fast leer');
    await user.click(newButton());
    expect(screen.getByRole('menu')).toBeInTheDocument();

    // A press on the header's empty room closes the menu and does nothing else.
    await user.click(document.querySelector('.header-strip'));
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(activeItems()).toEqual(['Übersicht']);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(bridge.invoked('get_inventory_summary')).toHaveLength(1);

    // A press on a navigation entry closes the menu and opens the page at once.
    await user.click(newButton());
    await user.click(navItem('Projekte'));
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(activeItems()).toEqual(['Projekte']);
  });

  it('closes on Escape and gives the focus back to its button', async () => {
    installFakeBridge(pageData());
    const user = userEvent.setup();
    render(<AppShell />);
    await user.click(newButton());
    expect(screen.getByRole('menu')).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(newButton()).toHaveFocus();
  });

  it('toggles with its own button', () => {
    installFakeBridge(pageData());
    render(<AppShell />);
    fireEvent.click(newButton());
    expect(newButton()).toHaveAttribute('aria-expanded', 'true');
    fireEvent.click(newButton());
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(newButton()).toHaveAttribute('aria-expanded', 'false');
  });
});

describe('AppShell a file dropped on the window', () => {
  function dropFile() {
    const drop = new Event('drop', { bubbles: true, cancelable: true });
    drop.dataTransfer = { types: ['Files'], dropEffect: 'none' };
    document.body.dispatchEvent(drop);
  }
  const summary = {
    file: 'halter.gcode',
    name: 'Halter',
    duration_s: 3720,
    filaments: [{ slot: 1, material: 'PLA', color: '#FF0000', grams: 3.68, length_mm: 1234, proposed_spool_id: null }],
  };

  it('opens "Drucke" with the print form filled from the file, from any page', async () => {
    const bridge = installFakeBridge(pageData({ read_dropped_file: () => summary }));
    render(<AppShell />);
    fireEvent.click(navItem('Projekte'));
    dropFile();
    const dialog = await screen.findByRole('dialog', { name: 'Druck erfassen' });
    expect(bridge.ops('read_dropped_file')).toHaveLength(1);
    expect(activeItems()).toEqual(['Drucke']);
    expect(within(dialog).getByLabelText('Name')).toHaveValue('Halter');
    expect(within(dialog).getByLabelText('Gramm für Spule 1')).toHaveValue('3,68');
  });

  it('says why a dropped file cannot be read and stays where it was', async () => {
    installFakeBridge(
      pageData({
        read_dropped_file: () => {
          throw 'Keine Verbrauchsangaben in der Datei gefunden';
        },
      }),
    );
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<AppShell />);
    dropFile();
    await waitFor(() =>
      expect(alert).toHaveBeenCalledWith('Fehler beim Lesen der Datei: "Keine Verbrauchsangaben in der Datei gefunden"'),
    );
    expect(activeItems()).toEqual(['Übersicht']);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('AppShell new spool from the header', () => {
  function openEditor() {
    fireEvent.click(newButton());
    fireEvent.click(screen.getByRole('menuitem', { name: 'Neue Spule' }));
    return screen.getByRole('dialog', { name: 'Neue Spule hinzufügen' });
  }

  function fillEditor(dialog) {
    const editor = within(dialog);
    fireEvent.input(editor.getByLabelText('Hersteller'), { target: { value: 'Bambu Lab' } });
    fireEvent.input(editor.getByLabelText('Material'), { target: { value: 'PETG' } });
    fireEvent.click(editor.getByRole('button', { name: /Spezifikationen/ }));
    fireEvent.input(editor.getByLabelText('Füllgewicht (g)'), { target: { value: '1000' } });
    fireEvent.input(editor.getByLabelText('Durchmesser (mm)'), { target: { value: '1.75' } });
  }

  it('saves a full new spool and the shown dashboard recounts without navigating', async () => {
    const stored = [];
    const bridge = installFakeBridge(
      pageData({
        get_spools: () => [...stored],
        get_inventory_summary: () => ({ spools: stored.length, nearly_empty: 0, change_token: `${stored.length}-0` }),
        save_spool: ({ spool }) => {
          const saved = { ...spool, id: stored.length + 1 };
          stored.push(saved);
          return saved;
        },
      }),
    );
    render(<AppShell />);
    await screen.findByText('Davon 0 fast leer');

    const dialog = openEditor();
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(activeItems()).toEqual(['Übersicht']);
    fillEditor(dialog);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Speichern' }));

    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    const [{ spool }] = bridge.invoked('save_spool');
    expect(spool).toMatchObject({
      manufacturer: 'Bambu Lab',
      type: 'PETG',
      diameter: 1.75,
      weight_total: 1000,
      weight_remaining: 1000,
      in_stock_spools: 1,
      in_stock_refills: 0,
    });
    expect(spool).not.toHaveProperty('id');
    await waitFor(() =>
      expect(screen.getByRole('button', { name: /Bestand \(Spulen\)/ })).toHaveTextContent('Bestand (Spulen)1Davon 0 fast leer'),
    );
    expect(bridge.invoked('get_inventory_summary')).toHaveLength(2);
    expect(activeItems()).toEqual(['Übersicht']);
  });

  it('keeps the editor open with its entries when the backend refuses the spool', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const refusal = 'Ungültiges Argument "spool" für save_spool: diameter fehlt';
    const bridge = installFakeBridge(
      pageData({
        save_spool: () => {
          throw refusal;
        },
      }),
    );
    render(<AppShell />);
    await screen.findByText('Davon 0 fast leer');
    const dialog = openEditor();
    fillEditor(dialog);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Speichern' }));

    await waitFor(() => expect(alert).toHaveBeenCalledExactlyOnceWith('Fehler beim Speichern: ' + JSON.stringify(refusal)));
    expect(alert.mock.calls[0][0]).toBe('Fehler beim Speichern: "Ungültiges Argument \\"spool\\" für save_spool: diameter fehlt"');
    expect(console.error).toHaveBeenCalledWith('Fehler beim Speichern:', refusal);
    expect(screen.getByRole('dialog', { name: 'Neue Spule hinzufügen' })).toBeInTheDocument();
    expect(within(dialog).getByLabelText('Hersteller')).toHaveValue('Bambu Lab');
    expect(within(dialog).getByLabelText('Füllgewicht (g)')).toHaveValue('1000');
    expect(bridge.invoked('get_inventory_summary')).toHaveLength(1);
  });

  it('draws no editor, and loads no templates for one, until "Neue Spule" is chosen', async () => {
    const bridge = installFakeBridge(pageData());
    render(<AppShell />);
    await screen.findByText('Davon 0 fast leer');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(bridge.invoked('get_custom_templates')).toEqual([]);
    openEditor();
    await waitFor(() => expect(bridge.invoked('get_custom_templates')).toHaveLength(1));
  });

  it('takes the purchase date of each opening, not the day the page was loaded', async () => {
    installFakeBridge(pageData());
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      vi.setSystemTime(new Date(2025, 0, 31, 23, 59));
      render(<AppShell />);
      const first = openEditor();
      expect(screen.getByLabelText('Kaufdatum')).toHaveValue('31.01.2025');
      fireEvent.click(within(first).getByRole('button', { name: 'Abbrechen' }));
      vi.setSystemTime(new Date(2025, 1, 1, 0, 1));
      openEditor();
      await waitFor(() => expect(screen.getByLabelText('Kaufdatum')).toHaveValue('01.02.2025'));
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ['Abbrechen', (dialog) => fireEvent.click(within(dialog).getByRole('button', { name: 'Abbrechen' }))],
    ['×', (dialog) => fireEvent.click(within(dialog).getByRole('button', { name: '×' }))],
    ['Escape', () => fireEvent.keyDown(document.body, { key: 'Escape' })],
  ])('closing with %s saves nothing and keeps the page', async (_, close) => {
    // save_spool has no fake answer: any save would fail the test
    const bridge = installFakeBridge(pageData());
    render(<AppShell />);
    fireEvent.click(navItem('Projekte'));
    const dialog = openEditor();
    fillEditor(dialog);
    close(dialog);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(activeItems()).toEqual(['Projekte']);
    expect(bridge.invoked('save_spool')).toEqual([]);
  });

  it('gives the editor fields the input policy when they appear', async () => {
    const uninstall = installInputPolicy(document);
    try {
      installFakeBridge(pageData());
      render(<AppShell />);
      const dialog = openEditor();
      fireEvent.click(within(dialog).getByRole('button', { name: /Spezifikationen/ }));
      await waitFor(() => {
        const fields = dialog.querySelectorAll('input, textarea');
        expect(fields.length).toBeGreaterThan(5);
        for (const field of fields) {
          expect(field).toHaveAttribute('autocomplete', 'new-password');
          expect(field).toHaveAttribute('spellcheck', 'false');
          expect(field).toHaveAttribute('autocorrect', 'off');
          expect(field).toHaveAttribute('autocapitalize', 'off');
          expect(field).toHaveAttribute('aria-autocomplete', 'none');
        }
      });
      expect(dialog.querySelector('form')).toHaveAttribute('autocomplete', 'off');
    } finally {
      uninstall();
    }
  });
});

describe('AppShell keys', () => {
  it.each(['Übersicht', 'Material', 'Einstellungen'])('Ctrl+N opens "Neue Spule" on "%s", once', async (label) => {
    installFakeBridge(pageData());
    render(<AppShell />);
    fireEvent.click(navItem(label));
    fireEvent.keyDown(document.body, { key: 'n', ctrlKey: true });
    expect(await screen.findByRole('dialog', { name: 'Neue Spule hinzufügen' })).toBeInTheDocument();
    expect(activeItems()).toEqual([label]);
    fireEvent.keyDown(screen.getByLabelText('Hersteller'), { key: 'n', ctrlKey: true });
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
  });

  it('"/" leaves a page without a filter alone', async () => {
    installFakeBridge(pageData());
    render(<AppShell />);
    fireEvent.click(navItem('Einstellungen'));
    const [button] = await within(screen.getByRole('main')).findAllByRole('button');
    button.focus();
    expect(fireEvent.keyDown(button, { key: '/' })).toBe(true);
    expect(button).toHaveFocus();
  });

  it('"/" puts the caret into the material page\'s filter', async () => {
    installFakeBridge(pageData());
    render(<AppShell />);
    fireEvent.click(navItem('Material'));
    const button = await screen.findByRole('button', { name: '👁 Ansicht' });
    button.focus();
    expect(fireEvent.keyDown(button, { key: '/' })).toBe(false);
    expect(screen.getByRole('searchbox', { name: 'Spulen filtern' })).toHaveFocus();
  });
});
