import { act, render, screen, waitFor, within } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import PrintersPage, { PRINTERS_REFRESH_MS } from './PrintersPage.jsx';
import { OtherInventory } from '../common/otherInventory.js';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { printerRecord, printerState, slotRecord, trayReport } from '../testing/printerFixtures.js';
import { spoolRecord } from '../testing/spoolFixtures.js';

const SPOOLS = [
  spoolRecord(1, { name_en: 'Schwarz #1', type: 'PLA', color: '#000000', weight_remaining: 812 }),
  spoolRecord(2, { name_en: 'Weiß #2', type: 'PETG', color: '#ffffff', color_name_de: 'Weiß', weight_remaining: 300 }),
];

const MONITOR_OFF = { installed: true, enabled: false, active: false };

function shell({ printers = [], spools = SPOOLS, monitor = MONITOR_OFF, ...handlers } = {}) {
  return installFakeBridge({
    get_printers: () => printers,
    get_spools: () => spools,
    get_monitor_service: () => monitor,
    ...handlers,
  });
}

async function showPage() {
  const user = userEvent.setup();
  const view = render(<PrintersPage />);
  await screen.findByRole('heading', { level: 1, name: 'Drucker' });
  return { user, view };
}

async function printerCard(name) {
  return within(await screen.findByRole('region', { name }));
}

function slotRow(card, label) {
  return card.getByText(label, { selector: '.slot-label' }).closest('li');
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('PrintersPage: each printer', () => {
  it('shows its state line, its running job and its slots beside what the printer reports', async () => {
    shell({
      printers: [
        printerRecord(1, {
          name: 'X1C',
          state: printerState({ job: { name: 'Benchy', progress: 42, remaining_s: 5400, status: 'running' } }),
          slots: [
            slotRecord(0, { spool_id: 1, reported: trayReport({ material: 'PLA', color: '000000FF', remain_percent: 80 }) }),
            slotRecord(1, { spool_id: 2, reported: trayReport({ material: 'PLA', color: 'FFFFFFFF', remain_percent: 35 }) }),
            slotRecord(254, { reported: null }),
          ],
        }),
        printerRecord(2, { name: 'P1S', state: printerState({ link: 'error', message: 'Zugangscode abgelehnt' }) }),
      ],
    });
    await showPage();
    const x1c = await printerCard('X1C');
    expect(x1c.getByText('Verbunden')).toBeInTheDocument();
    expect(x1c.getByText('Benchy')).toBeInTheDocument();
    expect(x1c.getByRole('progressbar', { name: 'Fortschritt von „Benchy“' })).toHaveAttribute('aria-valuenow', '42');
    expect(x1c.getByText('noch 1 h 30 min')).toBeInTheDocument();

    const first = within(slotRow(x1c, 'AMS 1 · Slot 1'));
    expect(first.getByRole('combobox', { name: 'Spule in AMS 1 · Slot 1' })).toHaveValue('Schwarz #1');
    expect(first.getByText('Rest 812 g')).toBeInTheDocument();
    expect(first.getByText('80 %')).toBeInTheDocument();
    expect(first.getByTestId('reported-colour')).toHaveStyle({ backgroundColor: '#000000' });
    expect(first.queryByRole('note')).not.toBeInTheDocument();

    const second = within(slotRow(x1c, 'AMS 1 · Slot 2'));
    expect(second.getByRole('combobox', { name: 'Spule in AMS 1 · Slot 2' })).toHaveValue('Weiß #2');
    expect(second.getByRole('note')).toHaveTextContent('Anderes Material als die Spule');

    const external = within(slotRow(x1c, 'Extern'));
    expect(external.getByRole('combobox', { name: 'Spule in Extern' })).toHaveValue('');
    expect(external.getByText('Der Drucker meldet nichts')).toBeInTheDocument();
    expect(external.queryByRole('button', { name: 'Extern leeren' })).not.toBeInTheDocument();

    const p1s = await printerCard('P1S');
    expect(p1s.getByText('Zugangscode abgelehnt')).toBeInTheDocument();
    expect(p1s.getByText('Kein Druck läuft')).toBeInTheDocument();
    expect(p1s.queryByRole('button', { name: 'Neues Zertifikat annehmen' })).not.toBeInTheDocument();
  });

  it('says so when no printer is set up', async () => {
    shell();
    await showPage();
    expect(await screen.findByText('Noch kein Drucker eingerichtet.')).toBeInTheDocument();
  });

  it('loads a slot with the spool chosen in the chooser and shows the printer as answered', async () => {
    const printer = printerRecord(1, { name: 'X1C', slots: [slotRecord(2, { reported: trayReport({ material: 'PETG', color: 'FFFFFFFF' }) })] });
    const bridge = shell({
      printers: [printer],
      set_slot_spool: ({ printer_id, slot, spool_id }) => ({ ...printer, slots: [slotRecord(slot, { spool_id, reported: printer.slots[0].reported })], id: printer_id }),
    });
    const { user } = await showPage();
    const card = await printerCard('X1C');
    const field = card.getByRole('combobox', { name: 'Spule in AMS 1 · Slot 3' });
    await user.type(field, 'Weiß');
    await user.click(screen.getByRole('option', { name: /Weiß #2/ }));
    expect(bridge.invoked('set_slot_spool')).toEqual([{ printer_id: 1, slot: 2, spool_id: 2 }]);
    await waitFor(() => expect(field).toHaveValue('Weiß #2'));
    expect(within(slotRow(card, 'AMS 1 · Slot 3')).getByText('Rest 300 g')).toBeInTheDocument();
  });

  it('names in the chooser the slot a spool is in now, on this printer or another', async () => {
    shell({
      printers: [
        printerRecord(1, { name: 'X1C', slots: [slotRecord(0), slotRecord(1, { spool_id: 1 })] }),
        printerRecord(2, { name: 'P1S', slots: [slotRecord(254, { spool_id: 2 })] }),
      ],
    });
    const { user } = await showPage();
    const card = await printerCard('X1C');
    await user.click(card.getByRole('combobox', { name: 'Spule in AMS 1 · Slot 1' }));
    const options = within(screen.getByRole('listbox', { name: 'Spule in AMS 1 · Slot 1: Treffer' })).getAllByRole('option');
    expect(options.map((option) => option.querySelector('.spool-option-slot')?.textContent)).toEqual(['X1C · AMS 1 · Slot 2', 'P1S · Extern']);
  });

  it('changes no slot while the user only types over its spool, and empties it on "leeren"', async () => {
    const printer = printerRecord(1, { name: 'X1C', slots: [slotRecord(0, { spool_id: 1 })] });
    const bridge = shell({ printers: [printer], set_slot_spool: () => ({ ...printer, slots: [slotRecord(0)] }) });
    const { user } = await showPage();
    const card = await printerCard('X1C');
    const field = card.getByRole('combobox', { name: 'Spule in AMS 1 · Slot 1' });
    await user.clear(field);
    await user.type(field, 'xyz');
    await user.tab();
    expect(bridge.invoked('set_slot_spool')).toEqual([]);
    expect(field).toHaveValue('Schwarz #1');

    await user.click(card.getByRole('button', { name: 'AMS 1 · Slot 1 leeren' }));
    expect(bridge.invoked('set_slot_spool')).toEqual([{ printer_id: 1, slot: 0, spool_id: null }]);
    await waitFor(() => expect(field).toHaveValue(''));
  });

  it('says why a slot could not be set and keeps what it showed', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    shell({
      printers: [printerRecord(1, { name: 'X1C', slots: [slotRecord(0, { spool_id: 1 })] })],
      set_slot_spool: () => {
        throw 'set_slot_spool: Spule 2 gibt es nicht';
      },
    });
    const { user } = await showPage();
    const card = await printerCard('X1C');
    const field = card.getByRole('combobox', { name: 'Spule in AMS 1 · Slot 1' });
    await user.clear(field);
    await user.type(field, 'Weiß');
    await user.click(screen.getByRole('option', { name: /Weiß #2/ }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Fehler beim Zuordnen der Spule: "set_slot_spool: Spule 2 gibt es nicht"'));
    expect(field).toHaveValue('Schwarz #1');
  });

  it('offers "Als neue Spule anlegen" only for a tagged tray with no spool, and shows the new spool in the slot', async () => {
    const tagged = trayReport({ material: 'PLA', color: 'FF0000FF', tag: 'A1B2C3D4E5F60718' });
    let printers = [
      printerRecord(1, {
        name: 'X1C',
        slots: [slotRecord(0, { reported: tagged }), slotRecord(1, { spool_id: 1, reported: trayReport({ tag: 'FFFF0000FFFF0000' }) }), slotRecord(2, { reported: trayReport() })],
      }),
    ];
    let spools = SPOOLS;
    const created = spoolRecord(3, { name_en: 'Rot #3', color: '#ff0000', weight_remaining: 1000 });
    const bridge = shell({
      get_printers: () => printers,
      get_spools: () => spools,
      create_spool_from_tray: () => {
        spools = [...SPOOLS, created];
        printers = [{ ...printers[0], slots: [slotRecord(0, { spool_id: 3, reported: tagged }), ...printers[0].slots.slice(1)] }];
        return created;
      },
    });
    const { user } = await showPage();
    const card = await printerCard('X1C');
    expect(card.getAllByRole('button', { name: 'Als neue Spule anlegen' })).toHaveLength(1);
    await user.click(within(slotRow(card, 'AMS 1 · Slot 1')).getByRole('button', { name: 'Als neue Spule anlegen' }));
    expect(bridge.invoked('create_spool_from_tray')).toEqual([{ printer_id: 1, slot: 0 }]);
    await waitFor(() => expect(card.getByRole('combobox', { name: 'Spule in AMS 1 · Slot 1' })).toHaveValue('Rot #3'));
    expect(card.queryByRole('button', { name: 'Als neue Spule anlegen' })).not.toBeInTheDocument();
  });

  it('shows a changed certificate with a button that accepts the new one', async () => {
    const refused = printerRecord(1, {
      name: 'X1C',
      state: printerState({ link: 'error', message: 'Das Zertifikat des Druckers hat sich geändert.' }),
    });
    const bridge = shell({
      printers: [refused],
      accept_printer_certificate: () => ({ ...refused, state: printerState({ link: 'connecting' }) }),
    });
    const { user } = await showPage();
    const card = await printerCard('X1C');
    expect(card.getByText('Das Zertifikat des Druckers hat sich geändert.')).toBeInTheDocument();
    await user.click(card.getByRole('button', { name: 'Neues Zertifikat annehmen' }));
    expect(bridge.invoked('accept_printer_certificate')).toEqual([{ id: 1 }]);
    expect(await card.findByText('Verbindung wird aufgebaut …')).toBeInTheDocument();
    expect(card.queryByRole('button', { name: 'Neues Zertifikat annehmen' })).not.toBeInTheDocument();
  });

  it('deletes a printer once the user agrees, and keeps it when not', async () => {
    let answer = false;
    const bridge = shell({
      printers: [printerRecord(1, { name: 'X1C' }), printerRecord(2, { name: 'P1S' })],
      ask: ({ text }) => (text === 'Möchtest du den Drucker „X1C“ wirklich löschen? Seine Drucke bleiben erhalten.' ? answer : null),
      delete_printer: () => null,
    });
    const { user } = await showPage();
    await printerCard('X1C');
    await user.click(screen.getByRole('button', { name: '„X1C“ löschen' }));
    await waitFor(() => expect(bridge.ops('ask')).toHaveLength(1));
    expect(bridge.invoked('delete_printer')).toEqual([]);
    expect(screen.getByRole('region', { name: 'X1C' })).toBeInTheDocument();

    answer = true;
    await user.click(screen.getByRole('button', { name: '„X1C“ löschen' }));
    await waitFor(() => expect(screen.queryByRole('region', { name: 'X1C' })).not.toBeInTheDocument());
    expect(bridge.invoked('delete_printer')).toEqual([{ id: 1 }]);
    expect(screen.getByRole('region', { name: 'P1S' })).toBeInTheDocument();
  });
});

describe('PrintersPage: the printer form', () => {
  async function openNewForm(user) {
    await user.click(screen.getByRole('button', { name: '+ Drucker hinzufügen' }));
    return within(screen.getByRole('dialog', { name: 'Drucker hinzufügen' }));
  }

  async function enterPrinter(user, dialog, host) {
    await user.type(dialog.getByLabelText('Name'), 'X1C');
    await user.type(dialog.getByLabelText('Adresse'), host);
    await user.type(dialog.getByLabelText('Seriennummer'), 'S1');
  }

  it('adds a Bambu printer with its access code and lists it', async () => {
    let printers = [];
    const bridge = shell({
      get_printers: () => printers,
      save_printer: ({ printer }) => {
        const { secret, ...stored } = printer;
        printers = [printerRecord(5, { ...stored, has_secret: secret !== undefined, port: 8883, file_port: 990 })];
        return printers[0];
      },
    });
    const { user } = await showPage();
    const dialog = await openNewForm(user);
    expect(dialog.getByLabelText('Port')).toHaveAttribute('placeholder', '8883');
    await user.type(dialog.getByLabelText('Name'), 'X1C');
    await user.type(dialog.getByLabelText('Adresse'), '192.168.1.50');
    await user.type(dialog.getByLabelText('Seriennummer'), '00M09A350100123');
    const code = dialog.getByLabelText('Zugangscode');
    expect(code).toHaveAttribute('type', 'password');
    await user.type(code, '12345678');
    await user.click(dialog.getByRole('button', { name: 'Speichern' }));
    expect(bridge.invoked('save_printer')).toEqual([
      { printer: { name: 'X1C', kind: 'bambu', host: '192.168.1.50', serial: '00M09A350100123', secret: '12345678' } },
    ]);
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(await printerCard('X1C')).toBeTruthy();
  });

  it('shows its messages and sends nothing while a required field is empty', async () => {
    const bridge = shell();
    const { user } = await showPage();
    const dialog = await openNewForm(user);
    await user.type(dialog.getByLabelText('Port'), '99999');
    await user.click(dialog.getByRole('button', { name: 'Speichern' }));
    expect(dialog.getAllByRole('alert').map((alert) => alert.textContent)).toEqual([
      'Bitte einen Namen eingeben',
      'Bitte die Adresse des Druckers eingeben',
      'Bitte einen Port zwischen 1 und 65535 eingeben',
      'Bitte die Seriennummer eingeben',
    ]);
    await user.click(dialog.getByRole('button', { name: 'Verbindung testen' }));
    expect(bridge.invoked('save_printer')).toEqual([]);
    expect(bridge.invoked('test_printer')).toEqual([]);
  });

  it('shows the fields of the kind chosen', async () => {
    shell();
    const { user } = await showPage();
    const dialog = await openNewForm(user);
    await user.selectOptions(dialog.getByLabelText('Art'), 'prusalink');
    expect(dialog.queryByLabelText('Seriennummer')).not.toBeInTheDocument();
    expect(dialog.queryByLabelText('Dateiport')).not.toBeInTheDocument();
    expect(dialog.getByLabelText('Benutzername')).toHaveAttribute('placeholder', 'maker');
    expect(dialog.getByLabelText('Passwort')).toBeInTheDocument();
    expect(dialog.getByLabelText('Port')).toHaveAttribute('placeholder', '80');
    await user.selectOptions(dialog.getByLabelText('Art'), 'moonraker');
    expect(dialog.getByLabelText('API-Schlüssel')).toBeInTheDocument();
    expect(dialog.getByLabelText('Port')).toHaveAttribute('placeholder', '7125');
  });

  it('edits a printer whose code is stored: "gespeichert", and an empty field keeps the code', async () => {
    const stored = printerRecord(1, { name: 'X1C', has_secret: true });
    const bridge = shell({ printers: [stored], save_printer: ({ printer }) => ({ ...stored, ...printer }) });
    const { user } = await showPage();
    await printerCard('X1C');
    await user.click(screen.getByRole('button', { name: '„X1C“ bearbeiten' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Drucker bearbeiten' }));
    const code = dialog.getByLabelText('Zugangscode');
    expect(code).toHaveValue('');
    expect(code).toHaveAttribute('placeholder', 'gespeichert');
    await user.clear(dialog.getByLabelText('Name'));
    await user.type(dialog.getByLabelText('Name'), 'X1C Keller');
    await user.click(dialog.getByRole('button', { name: 'Speichern' }));
    expect(bridge.invoked('save_printer')).toEqual([
      { printer: { id: 1, name: 'X1C Keller', kind: 'bambu', host: '192.168.1.1', port: 8883, file_port: 990, serial: '00M09A35010001' } },
    ]);
  });

  it('keeps the dialog with its entries when the backend refuses the printer', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    shell({
      save_printer: () => {
        throw 'save_printer: "host" ist keine gültige Adresse';
      },
    });
    const { user } = await showPage();
    const dialog = await openNewForm(user);
    await enterPrinter(user, dialog, 'nicht da');
    await user.click(dialog.getByRole('button', { name: 'Speichern' }));
    expect(await dialog.findByRole('alert')).toHaveTextContent('save_printer: "host" ist keine gültige Adresse');
    expect(dialog.getByLabelText('Adresse')).toHaveValue('nicht da');
    expect(dialog.getByRole('button', { name: 'Speichern' })).toBeEnabled();
  });

  it.each([
    [
      'the slots it found',
      () => ({ link: 'connected', message: 'Verbunden mit X1C', slots: [slotRecord(0, { reported: trayReport({ material: 'PETG', remain_percent: 60 }) }), slotRecord(254)] }),
      ['Verbunden mit X1C', 'AMS 1 · Slot 1: PETG · 60 %', 'Extern: leer'],
    ],
    ['that nothing was reported', () => ({ link: 'connected', message: null, slots: [] }), ['Verbunden', 'Keine Spulenplätze gemeldet']],
    ['why it failed', () => ({ link: 'error', message: 'Zugangscode abgelehnt', slots: [] }), ['Zugangscode abgelehnt']],
    [
      'the refusal of the command',
      () => {
        throw 'test_printer: "serial" fehlt';
      },
      ['test_printer: "serial" fehlt'],
    ],
  ])('"Verbindung testen" shows %s', async (_, answer, lines) => {
    const bridge = shell({ test_printer: answer });
    const { user } = await showPage();
    const dialog = await openNewForm(user);
    await enterPrinter(user, dialog, '127.0.0.1');
    await user.click(dialog.getByRole('button', { name: 'Verbindung testen' }));
    const result = await dialog.findByRole('status');
    for (const line of lines) expect(result).toHaveTextContent(line);
    expect(bridge.invoked('test_printer')).toEqual([{ printer: { name: 'X1C', kind: 'bambu', host: '127.0.0.1', serial: 'S1' } }]);
    expect(bridge.invoked('save_printer')).toEqual([]);
  });

  it('"Verbindung testen" on a stored printer sends its id and the code typed, and a second test replaces the first result', async () => {
    const stored = printerRecord(1, { name: 'X1C', has_secret: true });
    const answers = [
      { link: 'error', message: 'Zugangscode abgelehnt', slots: [] },
      { link: 'connected', message: null, slots: [slotRecord(1, { reported: trayReport({ material: 'PLA', remain_percent: 80 }) })] },
    ];
    const bridge = shell({ printers: [stored], test_printer: () => answers.shift() });
    const { user } = await showPage();
    await printerCard('X1C');
    await user.click(screen.getByRole('button', { name: '„X1C“ bearbeiten' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Drucker bearbeiten' }));
    await user.click(dialog.getByRole('button', { name: 'Verbindung testen' }));
    expect(await dialog.findByRole('status')).toHaveTextContent('Zugangscode abgelehnt');
    await user.type(dialog.getByLabelText('Zugangscode'), '12345678');
    await user.click(dialog.getByRole('button', { name: 'Verbindung testen' }));
    await waitFor(() => expect(dialog.getByRole('status')).toHaveTextContent('AMS 1 · Slot 2: PLA · 80 %'));
    expect(dialog.getByRole('status')).not.toHaveTextContent('Zugangscode abgelehnt');
    const sent = { id: 1, name: 'X1C', kind: 'bambu', host: '192.168.1.1', port: 8883, file_port: 990, serial: '00M09A35010001' };
    expect(bridge.invoked('test_printer')).toEqual([{ printer: sent }, { printer: { ...sent, secret: '12345678' } }]);
    expect(bridge.invoked('save_printer')).toEqual([]);
    expect(screen.getByRole('dialog', { name: 'Drucker bearbeiten' })).toBeInTheDocument();
  });
});

describe('PrintersPage: "Im Hintergrund mitschreiben"', () => {
  it.each([
    [{ installed: true, enabled: false, active: false }, false, 'Drucke werden nur erfasst, solange dieses Fenster offen ist.'],
    [{ installed: true, enabled: true, active: true }, true, 'Der Hintergrunddienst erfasst Drucke auch ohne Fenster.'],
    [{ installed: true, enabled: true, active: false }, true, 'Eingeschaltet, aber der Hintergrunddienst läuft gerade nicht.'],
  ])('%j: checked %s, "%s"', async (monitor, checked, hint) => {
    shell({ monitor });
    await showPage();
    const box = await screen.findByRole('checkbox', { name: 'Im Hintergrund mitschreiben' });
    expect(box.checked).toBe(checked);
    expect(box).toBeEnabled();
    expect(screen.getByText(hint)).toBeInTheDocument();
  });

  it('cannot be switched when the unit is not installed', async () => {
    shell({ monitor: { installed: false, enabled: false, active: false } });
    await showPage();
    expect(await screen.findByRole('checkbox', { name: 'Im Hintergrund mitschreiben' })).toBeDisabled();
    expect(screen.getByText('Der Hintergrunddienst ist nicht installiert.')).toBeInTheDocument();
  });

  it('says why when the unit cannot be asked, and cannot be switched', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    shell({
      get_monitor_service: () => {
        throw 'Der Hintergrunddienst lässt sich nicht abfragen (systemctl --user)';
      },
    });
    await showPage();
    expect(await screen.findByRole('checkbox', { name: 'Im Hintergrund mitschreiben' })).toBeDisabled();
    expect(screen.getByText('Der Hintergrunddienst lässt sich nicht abfragen (systemctl --user)')).toBeInTheDocument();
  });

  it('switches the unit on and shows what it answered; a refusal leaves it off', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    let refuse = true;
    const bridge = shell({
      set_monitor_service: ({ enabled }) => {
        if (refuse) throw 'systemctl --user: kein Benutzerdienst erreichbar';
        return { installed: true, enabled, active: enabled };
      },
    });
    const { user } = await showPage();
    const box = await screen.findByRole('checkbox', { name: 'Im Hintergrund mitschreiben' });
    await user.click(box);
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Fehler beim Schalten des Hintergrunddienstes: "systemctl --user: kein Benutzerdienst erreichbar"'));
    await waitFor(() => expect(box.checked).toBe(false));

    refuse = false;
    await user.click(box);
    expect(await screen.findByText('Der Hintergrunddienst erfasst Drucke auch ohne Fenster.')).toBeInTheDocument();
    expect(box.checked).toBe(true);
    expect(bridge.invoked('set_monitor_service')).toEqual([{ enabled: true }, { enabled: true }]);
  });
});

const MISSED_NOTE = 'Drucke, die endeten, während Trolvin nicht lief, fehlen – Hintergrund-Mitschreiben einschalten';
const OCTOPRINT = printerRecord(3, { name: 'Mk3', kind: 'octoprint', port: 80, file_port: null, serial: null });

function missedNote(card) {
  return card.queryByText((_, element) => element.matches('p') && element.textContent === MISSED_NOTE);
}

describe('PrintersPage: a printer whose host keeps no history', () => {
  it.each([
    ['OctoPrint, monitor off', OCTOPRINT, MONITOR_OFF, true, true],
    ['OctoPrint, monitor not installed', OCTOPRINT, { installed: false, enabled: false, active: false }, true, false],
    ['OctoPrint, monitor on', OCTOPRINT, { installed: true, enabled: true, active: true }, false, false],
    ['Bambu, monitor off', printerRecord(1, { name: 'X1C' }), MONITOR_OFF, false, false],
  ])('%s', async (_, printer, monitor, noted, switchable) => {
    shell({ printers: [printer], monitor });
    await showPage();
    const card = await printerCard(printer.name);
    await screen.findByRole('checkbox', { name: 'Im Hintergrund mitschreiben' });
    expect(Boolean(missedNote(card))).toBe(noted);
    expect(Boolean(card.queryByRole('button', { name: 'Hintergrund-Mitschreiben einschalten' }))).toBe(switchable);
  });

  it('switches the monitor on from the note, which then goes', async () => {
    const bridge = shell({
      printers: [OCTOPRINT],
      set_monitor_service: ({ enabled }) => ({ installed: true, enabled, active: enabled }),
    });
    const { user } = await showPage();
    const card = await printerCard('Mk3');
    await user.click(await card.findByRole('button', { name: 'Hintergrund-Mitschreiben einschalten' }));
    await waitFor(() => expect(missedNote(card)).toBeNull());
    expect(bridge.invoked('set_monitor_service')).toEqual([{ enabled: true }]);
    expect(screen.getByRole('checkbox', { name: 'Im Hintergrund mitschreiben' }).checked).toBe(true);
  });
});

describe('PrintersPage: while it is shown', () => {
  it('asks for the printers again every few seconds, one request at a time, and stops when it goes', async () => {
    vi.useFakeTimers();
    let progress = 10;
    let pending = null;
    const bridge = shell({
      // The answer is what the printer reports when the answer leaves.
      get_printers: () => {
        const answer = () => [printerRecord(1, { name: 'X1C', state: printerState({ job: { name: 'Benchy', progress, remaining_s: 600, status: 'running' } }) })];
        return pending ? pending.then(answer) : answer();
      },
    });
    const view = render(<PrintersPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '10');
    expect(bridge.invoked('get_printers')).toHaveLength(1);

    progress = 55;
    await act(() => vi.advanceTimersByTimeAsync(PRINTERS_REFRESH_MS));
    expect(bridge.invoked('get_printers')).toHaveLength(2);
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '55');

    // A slow answer: no second request is sent before it arrives.
    let release;
    pending = new Promise((resolve) => {
      release = resolve;
    });
    await act(() => vi.advanceTimersByTimeAsync(PRINTERS_REFRESH_MS * 4));
    expect(bridge.invoked('get_printers')).toHaveLength(3);
    pending = null;
    progress = 90;
    release();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '90');

    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(PRINTERS_REFRESH_MS * 4));
    expect(bridge.invoked('get_printers')).toHaveLength(3);
  });

  it('keeps a slot just set when a look asked before the change answers after it', async () => {
    vi.useFakeTimers();
    const before = printerRecord(1, { name: 'X1C', slots: [slotRecord(0)] });
    const after = { ...before, slots: [slotRecord(0, { spool_id: 2 })] };
    let slowLook = null;
    const bridge = shell({
      get_printers: () => (slowLook ? slowLook.promise.then(() => [before]) : [before]),
      set_slot_spool: () => after,
    });
    render(<PrintersPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    let release;
    slowLook = { promise: new Promise((resolve) => (release = resolve)) };
    await act(() => vi.advanceTimersByTimeAsync(PRINTERS_REFRESH_MS));
    expect(bridge.invoked('get_printers')).toHaveLength(2);

    // The chooser's option is pressed by mouse; the look asked before is still out.
    const field = screen.getByRole('combobox', { name: 'Spule in AMS 1 · Slot 1' });
    await act(async () => {
      field.focus();
      field.value = 'Weiß';
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await act(async () => {
      screen.getByRole('option', { name: /Weiß #2/ }).dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(field).toHaveValue('Weiß #2');

    slowLook = null;
    release();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(field).toHaveValue('Weiß #2');
    expect(bridge.invoked('set_slot_spool')).toEqual([{ printer_id: 1, slot: 0, spool_id: 2 }]);
  });

  it('loads the spools only when the inventory changed', async () => {
    vi.useFakeTimers();
    const bridge = shell({ get_change_token: () => 'same', printers: [printerRecord(1, { name: 'X1C', slots: [slotRecord(0, { spool_id: 1 })] })] });
    render(<PrintersPage />);
    await act(() => vi.advanceTimersByTimeAsync(PRINTERS_REFRESH_MS * 3));
    expect(bridge.invoked('get_printers')).toHaveLength(4);
    expect(bridge.invoked('get_change_token')).toHaveLength(4);
    expect(bridge.invoked('get_spools')).toHaveLength(1);
  });

  it('shows why the printers could not be loaded, and the list once they can', async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let fail = true;
    shell({
      get_printers: () => {
        if (fail) throw 'database is locked';
        return [printerRecord(1, { name: 'X1C' })];
      },
    });
    render(<PrintersPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('alert')).toHaveTextContent('Fehler beim Laden der Drucker: database is locked');
    fail = false;
    await act(() => vi.advanceTimersByTimeAsync(PRINTERS_REFRESH_MS));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(screen.getByRole('region', { name: 'X1C' })).toBeInTheDocument();
  });

  it('on another PC’s inventory leaves setting printers up to the PC that owns it', async () => {
    const bridge = shell({
      printers: [printerRecord(1, { name: 'X1C', state: printerState({ link: 'error', message: 'Das Zertifikat des Druckers hat sich geändert' }) })],
    });
    render(
      <OtherInventory.Provider value={{ connection: { host: 'werkstatt-pc', port: 8442 }, changed: () => {} }}>
        <PrintersPage />
      </OtherInventory.Provider>,
    );
    const card = await printerCard('X1C');
    expect(screen.getByText('Nur am PC, dem das Inventar gehört (werkstatt-pc).')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '+ Drucker hinzufügen' })).not.toBeInTheDocument();
    expect(card.queryByRole('button', { name: '„X1C“ bearbeiten' })).not.toBeInTheDocument();
    expect(card.queryByRole('button', { name: 'Neues Zertifikat annehmen' })).not.toBeInTheDocument();
    expect(card.getByRole('button', { name: '„X1C“ löschen' })).toBeInTheDocument();
    expect(bridge.invoked('get_monitor_service')).toEqual([]);
  });
});
