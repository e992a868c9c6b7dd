import { act, render, screen, waitFor, within } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import PrintsPage, { PRINTS_PAGE_SIZE, PRINTS_REFRESH_MS } from './PrintsPage.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { spoolRecord } from '../testing/spoolFixtures.js';
import { printerRecord, slotRecord } from '../testing/printerFixtures.js';
import { printRecord, projectRecord } from '../testing/usageFixtures.js';

const SPOOLS = [
  spoolRecord(1, { name_en: 'Rot #1', manufacturer: 'Prusament', type: 'PETG', color: '#ff0000', color_name_en: 'Red', color_name_de: 'Rot', weight_remaining: 812 }),
  spoolRecord(2, { name_en: 'Bunt', manufacturer: 'Polymaker', type: 'PLA', colors: ['#ff0000', '#0000ff'], color_name_en: 'Galaxy', color_name_de: 'Galaxie', weight_remaining: -12 }),
  spoolRecord(3, { name_en: '', manufacturer: 'Bambu Lab', type: 'ABS', color_name_en: 'Black', color_name_de: 'Schwarz', weight_remaining: 400 }),
];

function shell({ prints = [], spools = SPOOLS, projects = [projectRecord(7, { name: 'Werkstatt' })], printers = [], ...handlers } = {}) {
  return installFakeBridge({
    get_prints: () => prints,
    get_spools: () => spools,
    get_projects: () => projects,
    get_printers: () => printers,
    ...handlers,
  });
}

async function showPage(props = {}) {
  const user = userEvent.setup();
  render(<PrintsPage {...props} />);
  await screen.findByRole('heading', { level: 1, name: 'Druckaufträge' });
  return user;
}

function rows() {
  const [, body] = screen.getAllByRole('rowgroup');
  return within(body).getAllByRole('row');
}

async function openForm(user) {
  await user.click(screen.getByRole('button', { name: '+ Druck erfassen' }));
  return screen.getByRole('dialog', { name: 'Druck erfassen' });
}

async function chooseSpool(user, dialog, number, query, title) {
  const field = within(dialog).getByRole('combobox', { name: `Spule ${number}` });
  await user.clear(field);
  await user.type(field, query);
  const list = within(dialog).getByRole('listbox', { name: `Spule ${number}: Treffer` });
  await user.click(within(list).getByRole('option', { name: new RegExp(title) }));
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('PrintsPage list', () => {
  it('shows each print with its date, status, spools with swatches and grams, and its cost', async () => {
    shell({
      prints: [
        printRecord(12, {
          name: 'Benchy',
          printed_at: '2026-12-15T14:30',
          project_id: 7,
          usages: [{ spool_id: 1, grams: 34 }, { spool_id: 2, grams: 12.5 }],
          grams: 46.5,
          cost: 1.2345,
        }),
        printRecord(11, { name: 'Halter', printed_at: '2026-01-02T08:05', status: 'failed', duration_s: 2700, usages: [{ spool_id: 99, grams: 3 }], grams: 3, cost: null }),
      ],
    });
    await showPage();
    await waitFor(() => expect(rows()).toHaveLength(2));
    const [benchy, halter] = rows();
    expect(within(benchy).getByText('15.12.2026, 14:30')).toBeInTheDocument();
    expect(within(benchy).getByText('1 h 30 min')).toBeInTheDocument();
    expect(within(benchy).getByText('Werkstatt')).toBeInTheDocument();
    expect(within(benchy).getByText('Fertig')).toBeInTheDocument();
    const usages = within(benchy).getAllByRole('listitem');
    expect(usages.map((item) => item.textContent)).toEqual(['Rot #1Regal 134 g', 'BuntRegal 112,5 g']);
    // Look-alikes are told apart by the place shown and the whole identity in the tooltip.
    expect(within(usages[0]).getByText('Rot #1')).toHaveAttribute('title', 'Prusament · PETG · Rot · Regal 1 · Rest 812 g');
    expect(within(usages[0]).getByTestId('spool-swatch')).toHaveStyle({ backgroundColor: '#ff0000' });
    expect(within(usages[1]).getByTestId('gradient-swatch')).toBeInTheDocument();
    expect(within(benchy).getByText('46,5 g')).toBeInTheDocument();
    expect(within(benchy).getByText('1,23 €')).toBeInTheDocument();

    expect(within(halter).getByText('02.01.2026, 08:05')).toBeInTheDocument();
    expect(within(halter).getByText('Fehlgeschlagen')).toBeInTheDocument();
    expect(within(halter).getByText('Spule 99 (gelöscht)')).toBeInTheDocument();
    // An unknown price is a dash, never 0.
    expect(within(halter).getByText('–')).toBeInTheDocument();
    expect(within(halter).queryByText(/0,00/)).not.toBeInTheDocument();
  });

  it('names the printer that recorded a print, its cancelled status, and a print it could not measure', async () => {
    const bridge = shell({
      prints: [
        printRecord(3, { name: 'Halter', status: 'cancelled', printer_id: 1, usages: [{ spool_id: 1, grams: 4.5 }], grams: 4.5 }),
        printRecord(2, { name: 'Vom Stick', status: 'done', printer_id: 2, usages: [], grams: 0 }),
        printRecord(1, { name: 'Von Hand', printer_id: null, usages: [], grams: 0 }),
      ],
      get_printers: () => [printerRecord(1, { name: 'X1C' }), printerRecord(2, { name: 'P1S' })],
    });
    await showPage();
    await waitFor(() => expect(within(rows()[0]).getByText('X1C')).toBeInTheDocument());
    const [cancelled, unmeasured, byHand] = rows();
    expect(within(cancelled).getByText('Abgebrochen')).toHaveClass('status-cancelled');
    expect(within(cancelled).getByText('Rot #1')).toBeInTheDocument();
    expect(within(cancelled).queryByText('Verbrauch unbekannt – bitte wiegen')).not.toBeInTheDocument();
    expect(within(unmeasured).getByText('P1S')).toBeInTheDocument();
    expect(within(unmeasured).getByText('Verbrauch unbekannt – bitte wiegen')).toBeInTheDocument();
    expect(within(byHand).queryByText('Verbrauch unbekannt – bitte wiegen')).not.toBeInTheDocument();
    expect(within(byHand).queryByText(/X1C|P1S/)).not.toBeInTheDocument();
    expect(bridge.invoked('get_printers')).toHaveLength(1);
  });

  it('asks for the printers once a load, not again for older prints', async () => {
    const first = Array.from({ length: PRINTS_PAGE_SIZE }, (_, i) => printRecord(200 - i, { printer_id: 1 }));
    const bridge = shell({
      get_prints: ({ before_id }) => (before_id === undefined ? first : [printRecord(3, { printer_id: 1 })]),
      printers: [printerRecord(1, { name: 'X1C' })],
    });
    const user = await showPage();
    await waitFor(() => expect(rows()).toHaveLength(PRINTS_PAGE_SIZE));
    await user.click(screen.getByRole('button', { name: 'Ältere Drucke laden' }));
    await waitFor(() => expect(rows()).toHaveLength(PRINTS_PAGE_SIZE + 1));
    expect(within(rows().at(-1)).getByText('X1C')).toBeInTheDocument();
    expect(bridge.invoked('get_printers')).toHaveLength(1);
  });

  it('names the printer slot a spool is loaded in beside its place, in the list and in the chooser', async () => {
    shell({
      prints: [printRecord(12, { name: 'Benchy', usages: [{ spool_id: 1, grams: 34 }, { spool_id: 2, grams: 12.5 }] })],
      printers: [
        printerRecord(1, { name: 'X1C', slots: [slotRecord(0), slotRecord(1, { spool_id: 1 }), slotRecord(254, { spool_id: 3 })] }),
        printerRecord(2, { name: 'Prusa', kind: 'prusalink', slots: [{ slot: 0, label: 'T0', spool_id: null, reported: null }] }),
      ],
    });
    const user = await showPage();
    await waitFor(() => expect(rows()).toHaveLength(1));
    const [loaded, notLoaded] = within(rows()[0]).getAllByRole('listitem');
    expect(loaded.textContent).toBe('Rot #1Regal 1X1C · AMS 1 · Slot 234 g');
    expect(within(loaded).getByText('Rot #1')).toHaveAttribute('title', 'Prusament · PETG · Rot · Regal 1 · X1C · AMS 1 · Slot 2 · Rest 812 g');
    expect(notLoaded.textContent).toBe('BuntRegal 112,5 g');

    const dialog = await openForm(user);
    await user.click(within(dialog).getByRole('combobox', { name: 'Spule 1' }));
    const options = within(within(dialog).getByRole('listbox')).getAllByRole('option');
    expect(options.map((option) => option.querySelector('.spool-option-slot')?.textContent ?? null)).toEqual([
      'X1C · AMS 1 · Slot 2',
      null,
      'X1C · Extern',
    ]);
    await user.click(options[2]);
    expect(within(dialog).getByText(/Bambu Lab · ABS · Schwarz · Regal 1 · X1C · Extern ·/)).toBeInTheDocument();
  });

  it('shows a dash for a print of unknown duration', async () => {
    shell({ prints: [printRecord(13, { name: 'Vase', duration_s: null, grams: 3, cost: 0.5 })] });
    await showPage();
    await waitFor(() => expect(rows()).toHaveLength(1));
    const when = rows()[0].querySelector('.print-when');
    expect(within(when).getByText('–')).toBeInTheDocument();
  });

  it('says so when nothing is recorded', async () => {
    shell();
    await showPage();
    expect(await screen.findByText('Noch keine Drucke erfasst.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Ältere Drucke laden' })).not.toBeInTheDocument();
  });

  it('loads older prints after the last one shown while a page comes back full', async () => {
    const first = Array.from({ length: PRINTS_PAGE_SIZE }, (_, i) => printRecord(200 - i));
    const bridge = shell({
      get_prints: ({ before_id }) => (before_id === undefined ? first : [printRecord(3), printRecord(1)]),
    });
    const user = await showPage();
    await waitFor(() => expect(rows()).toHaveLength(PRINTS_PAGE_SIZE));
    await user.click(screen.getByRole('button', { name: 'Ältere Drucke laden' }));
    await waitFor(() => expect(rows()).toHaveLength(PRINTS_PAGE_SIZE + 2));
    expect(bridge.invoked('get_prints')).toEqual([{ limit: PRINTS_PAGE_SIZE }, { limit: PRINTS_PAGE_SIZE, before_id: 151 }]);
    expect(within(rows().at(-1)).getByText('Druck 1')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Ältere Drucke laden' })).not.toBeInTheDocument();
  });

  it('exports the prints in the chosen format through the shell\'s save dialog', async () => {
    const bridge = shell({ export_prints: () => ({ file: 'trolvin-drucke.csv', count: 4 }) });
    const user = await showPage();
    await user.selectOptions(screen.getByRole('combobox', { name: 'Exportformat' }), 'csv-de');
    await user.click(screen.getByRole('button', { name: 'Exportieren…' }));
    expect(await screen.findByRole('status')).toHaveTextContent('✅ 4 Zeilen exportiert nach trolvin-drucke.csv');
    expect(bridge.ops('export_prints')).toEqual([{ op: 'export_prints', format: 'csv-de' }]);
  });

  it('reports a failed load with the error as JSON text', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    shell({
      get_prints: () => {
        throw 'no such table: prints';
      },
    });
    await showPage();
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Fehler beim Laden der Daten: "no such table: prints"'));
  });
});

describe('PrintsPage while it is shown', () => {
  it('shows a print committed elsewhere at its next look, and loads nothing while nothing changed', async () => {
    vi.useFakeTimers();
    let token = 'a';
    let stored = [printRecord(1, { name: 'Von Hand' })];
    const bridge = shell({ get_change_token: () => token, get_prints: () => stored, get_printers: () => [printerRecord(1, { name: 'X1C' })] });
    render(<PrintsPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(rows()).toHaveLength(1);

    await act(() => vi.advanceTimersByTimeAsync(PRINTS_REFRESH_MS * 3));
    expect(bridge.invoked('get_prints')).toHaveLength(1);

    token = 'b';
    stored = [printRecord(2, { name: 'Benchy', printer_id: 1 }), ...stored];
    await act(() => vi.advanceTimersByTimeAsync(PRINTS_REFRESH_MS));
    expect(rows().map((row) => within(row).getByRole('strong').textContent)).toEqual(['Benchy', 'Von Hand']);
    expect(within(rows()[0]).getByText('X1C')).toBeInTheDocument();
    expect(bridge.invoked('get_prints')).toHaveLength(2);
  });

  it('keeps the older prints loaded when it reloads', async () => {
    vi.useFakeTimers();
    let token = 'a';
    const all = Array.from({ length: PRINTS_PAGE_SIZE + 5 }, (_, i) => printRecord(300 - i));
    const bridge = shell({
      get_change_token: () => token,
      get_prints: ({ limit, before_id }) => {
        const from = before_id === undefined ? 0 : all.findIndex((print) => print.id === before_id) + 1;
        return all.slice(from, from + limit);
      },
    });
    render(<PrintsPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    screen.getByRole('button', { name: 'Ältere Drucke laden' }).click();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(rows()).toHaveLength(PRINTS_PAGE_SIZE + 5);

    token = 'b';
    await act(() => vi.advanceTimersByTimeAsync(PRINTS_REFRESH_MS));
    expect(bridge.invoked('get_prints').at(-1)).toEqual({ limit: PRINTS_PAGE_SIZE + 5 });
    expect(rows()).toHaveLength(PRINTS_PAGE_SIZE + 5);
  });

  it('tells only the console when a reload it was not asked for fails', async () => {
    vi.useFakeTimers();
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    let token = 'a';
    let fail = false;
    shell({
      get_change_token: () => token,
      get_prints: () => {
        if (fail) throw 'database is locked';
        return [printRecord(1)];
      },
    });
    render(<PrintsPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    token = 'b';
    fail = true;
    await act(() => vi.advanceTimersByTimeAsync(PRINTS_REFRESH_MS * 3));
    expect(consoleError).toHaveBeenCalledWith('Fehler beim Laden der Drucke:', 'database is locked');
    expect(alert).not.toHaveBeenCalled();
    expect(rows()).toHaveLength(1);
  });
});

describe('PrintsPage recording', () => {
  it('records a print against two spools found by colour and maker, then shows the list again', async () => {
    let stored = [];
    const bridge = shell({
      get_prints: () => stored,
      record_print: ({ print }) => {
        stored = [{ ...print, id: 5, grams: 46.5, cost: null }];
        return stored[0];
      },
    });
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2026, 11, 15, 14, 30));
    const user = await showPage();
    const dialog = await openForm(user);
    const form = within(dialog);
    expect(form.getByLabelText('Datum')).toHaveValue('15.12.2026');
    expect(form.getByLabelText('Uhrzeit')).toHaveValue('14:30');
    expect(form.getByLabelText('Status')).toHaveValue('done');

    await user.type(form.getByLabelText('Name'), 'Benchy');
    await user.type(form.getByLabelText('Dauer (Minuten)'), '90');
    await user.selectOptions(form.getByLabelText('Projekt'), 'Werkstatt');
    await chooseSpool(user, dialog, 1, 'rot', 'Rot #1');
    expect(form.getByText('Prusament · PETG · Rot ·', { exact: false })).toHaveTextContent('Rest 812 g');
    await user.type(form.getByLabelText('Gramm für Spule 1'), '34');
    await user.click(form.getByRole('button', { name: '+ Weitere Spule' }));
    await chooseSpool(user, dialog, 2, 'polymaker', 'Bunt');
    await user.type(form.getByLabelText('Gramm für Spule 2'), '12,5');
    await user.click(form.getByRole('button', { name: 'Speichern' }));

    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(bridge.invoked('record_print')).toEqual([
      {
        print: {
          name: 'Benchy',
          printed_at: '2026-12-15T14:30',
          duration_s: 5400,
          status: 'done',
          notes: '',
          project_id: 7,
          usages: [{ spool_id: 1, grams: 34 }, { spool_id: 2, grams: 12.5 }],
        },
      },
    ]);
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(within(rows()[0]).getByText('Benchy')).toBeInTheDocument();
    // The spools are loaded again with the print: their remaining weights changed.
    expect(bridge.invoked('get_spools')).toHaveLength(2);
  });

  it.each([
    // query, the spools offered
    ['rot', ['Rot #1']],
    ['RED', ['Rot #1']],
    ['galaxie', ['Bunt']],
    ['poly gal', ['Bunt']],
    ['bambu abs', ['Bambu Lab ABS Schwarz']],
    ['schwarz', ['Bambu Lab ABS Schwarz']],
    ['petg', ['Rot #1']],
    ['p', ['Rot #1', 'Bunt']],
    ['blau', []],
  ])('the spool chooser finds %j in label, maker, material and colour', async (query, titles) => {
    shell();
    const user = await showPage();
    const dialog = await openForm(user);
    await user.type(within(dialog).getByRole('combobox', { name: 'Spule 1' }), query);
    const list = within(dialog).getByRole('listbox', { name: 'Spule 1: Treffer' });
    const offered = within(list).queryAllByRole('option').map((option) => option.querySelector('strong').textContent);
    expect(offered).toEqual(titles);
    if (titles.length === 0) expect(within(list).getByText('Keine passende Spule')).toBeInTheDocument();
  });

  it('shows each spool remaining weight in the chooser, a negative one marked', async () => {
    shell();
    const user = await showPage();
    const dialog = await openForm(user);
    await user.click(within(dialog).getByRole('combobox', { name: 'Spule 1' }));
    const options = within(within(dialog).getByRole('listbox')).getAllByRole('option');
    expect(options.map((option) => option.querySelector('.remaining').textContent)).toEqual(['Rest 812 g', 'Rest -12 g', 'Rest 400 g']);
    expect(options[1].querySelector('.remaining')).toHaveClass('negative');
    expect(options[0].querySelector('.remaining')).not.toHaveClass('negative');
  });

  it('chooses with the keyboard', async () => {
    shell();
    const user = await showPage();
    const dialog = await openForm(user);
    const field = within(dialog).getByRole('combobox', { name: 'Spule 1' });
    await user.type(field, 'p');
    await user.keyboard('{ArrowDown}{Enter}');
    expect(field).toHaveValue('Bunt');
    expect(within(dialog).queryByRole('listbox')).not.toBeInTheDocument();
    // Escape closes the open list, not the dialog.
    await user.type(field, 'x');
    await user.keyboard('{Escape}');
    expect(within(dialog).queryByRole('listbox')).not.toBeInTheDocument();
    expect(screen.getByRole('dialog', { name: 'Druck erfassen' })).toBeInTheDocument();
  });

  it('puts clear messages at the fields and sends nothing until they are mended', async () => {
    const bridge = shell({ record_print: ({ print }) => ({ ...print, id: 1 }) });
    const user = await showPage();
    const dialog = await openForm(user);
    const form = within(dialog);
    await user.clear(form.getByLabelText('Datum'));
    await user.type(form.getByLabelText('Datum'), '31.02.2026');
    await user.click(form.getByRole('button', { name: 'Speichern' }));

    expect(form.getByLabelText('Name')).toHaveAttribute('aria-invalid', 'true');
    expect(form.getByLabelText('Name')).toHaveAccessibleDescription('Bitte einen Namen eingeben.');
    expect(form.getByLabelText('Datum')).toHaveAccessibleDescription('Bitte ein Datum wie 15.12.2026 eingeben.');
    expect(form.getByRole('combobox', { name: 'Spule 1' })).toHaveAccessibleDescription('Bitte eine Spule wählen.');
    expect(form.getByLabelText('Gramm für Spule 1')).toHaveAccessibleDescription('Bitte Gramm größer als 0 eingeben.');
    expect(form.getByLabelText('Uhrzeit')).not.toHaveAttribute('aria-invalid');
    await waitFor(() => expect(form.getByLabelText('Name')).toHaveFocus());

    // A message goes as soon as its field is mended.
    await user.type(form.getByLabelText('Name'), 'Benchy');
    expect(form.getByLabelText('Name')).not.toHaveAttribute('aria-invalid');
    expect(form.getByLabelText('Datum')).toHaveAttribute('aria-invalid', 'true');
    expect(bridge.invoked('record_print')).toEqual([]);
  });

  it('keeps the form with its entries and shows the refusal of the backend', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const refusal = 'Spule 1 nicht gefunden';
    const bridge = shell({
      record_print: () => {
        throw refusal;
      },
    });
    const user = await showPage();
    const dialog = await openForm(user);
    const form = within(dialog);
    await user.type(form.getByLabelText('Name'), 'Benchy');
    await chooseSpool(user, dialog, 1, 'rot', 'Rot #1');
    await user.type(form.getByLabelText('Gramm für Spule 1'), '34');
    await user.click(form.getByRole('button', { name: 'Speichern' }));
    expect(await form.findByText(refusal)).toHaveAttribute('role', 'alert');
    expect(form.getByLabelText('Name')).toHaveValue('Benchy');
    expect(form.getByLabelText('Gramm für Spule 1')).toHaveValue('34');
    expect(form.getByRole('button', { name: 'Speichern' })).toBeEnabled();
    expect(bridge.invoked('get_prints')).toHaveLength(1);
  });

  it('opens the form when the frame asks for a new print, once', async () => {
    shell();
    const taken = vi.fn();
    await showPage({ openNewPrint: true, onNewPrintOpened: taken });
    expect(await screen.findByRole('dialog', { name: 'Druck erfassen' })).toBeInTheDocument();
    expect(taken).toHaveBeenCalledOnce();
  });
});

describe('PrintsPage focus follows the work', () => {
  it('name → spool → grams → Enter saves, without the mouse', async () => {
    const bridge = shell({ record_print: ({ print }) => ({ ...print, id: 5, grams: 42, cost: null }) });
    const user = await showPage();
    const dialog = await openForm(user);
    const form = within(dialog);
    expect(form.getByLabelText('Name')).toHaveFocus();
    await user.keyboard('Vase{Enter}');
    expect(form.getByRole('combobox', { name: 'Spule 1' })).toHaveFocus();
    expect(bridge.invoked('record_print')).toHaveLength(0);
    await user.keyboard('rot{ArrowDown}{Enter}');
    expect(form.getByLabelText('Gramm für Spule 1')).toHaveFocus();
    await user.keyboard('42{Enter}');
    await waitFor(() => expect(bridge.invoked('record_print')).toHaveLength(1));
    expect(bridge.invoked('record_print')[0].print).toMatchObject({ name: 'Vase', usages: [{ spool_id: 1, grams: 42 }] });
  });

  it('a spool chosen with the pointer hands the caret to its grams; "+ Weitere Spule" to the new row', async () => {
    shell();
    const user = await showPage();
    const dialog = await openForm(user);
    const form = within(dialog);
    await chooseSpool(user, dialog, 1, 'rot', 'Rot #1');
    expect(form.getByLabelText('Gramm für Spule 1')).toHaveFocus();
    await user.click(form.getByRole('button', { name: '+ Weitere Spule' }));
    expect(form.getByRole('combobox', { name: 'Spule 2' })).toHaveFocus();
  });

  it('Escape closes the form', async () => {
    shell();
    const user = await showPage();
    await openForm(user);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('PrintsPage from a sliced file', () => {
  const summary = {
    file: 'halter.gcode',
    name: 'Halter',
    duration_s: 3723,
    filaments: [
      { slot: 1, material: 'PETG', color: '#FF0000', grams: 3.68, length_mm: 1234.56, proposed_spool_id: 1, grams_estimated: false },
      { slot: 3, material: 'TPU', color: '#00FF00', grams: 2.41, length_mm: 789.01, proposed_spool_id: null, grams_estimated: false },
    ],
  };

  it('fills the form with name, duration, the proposed spools and their grams; a slot without match waits for a choice', async () => {
    const bridge = shell({ choose_print_file: () => summary, record_print: ({ print }) => ({ ...print, id: 9 }) });
    const user = await showPage();
    await user.click(screen.getByRole('button', { name: 'Druck aus Datei…' }));
    const dialog = await screen.findByRole('dialog', { name: 'Druck erfassen' });
    const form = within(dialog);
    expect(bridge.ops('choose_print_file')).toHaveLength(1);
    expect(form.getByLabelText('Name')).toHaveValue('Halter');
    expect(form.getByLabelText('Dauer (Minuten)')).toHaveValue('62');
    expect(form.getByLabelText('Gramm für Spule 1')).toHaveValue('3,68');
    expect(form.getByLabelText('Gramm für Spule 2')).toHaveValue('2,41');
    expect(form.getByRole('combobox', { name: 'Spule 1' })).toHaveValue('Rot #1');
    expect(form.getByRole('combobox', { name: 'Spule 2' })).toHaveValue('');

    await user.click(form.getByRole('button', { name: 'Speichern' }));
    expect(bridge.invoked('record_print')).toEqual([]);
    await chooseSpool(user, dialog, 2, 'bambu', 'Bambu Lab ABS Schwarz');
    await user.click(form.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(bridge.invoked('record_print')).toHaveLength(1));
    expect(bridge.invoked('record_print')[0].print).toMatchObject({
      name: 'Halter',
      duration_s: 3720,
      usages: [{ spool_id: 1, grams: 3.68 }, { spool_id: 3, grams: 2.41 }],
    });
  });

  it('records a file of unknown duration with null, not 0', async () => {
    const bridge = shell({
      choose_print_file: () => ({ ...summary, duration_s: null, filaments: [summary.filaments[0]] }),
      record_print: ({ print }) => ({ ...print, id: 9 }),
    });
    const user = await showPage();
    await user.click(screen.getByRole('button', { name: 'Druck aus Datei…' }));
    const form = within(await screen.findByRole('dialog', { name: 'Druck erfassen' }));
    expect(form.getByLabelText('Dauer (Minuten)')).toHaveValue('');
    await user.click(form.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(bridge.invoked('record_print')).toHaveLength(1));
    expect(bridge.invoked('record_print')[0].print.duration_s).toBeNull();
  });

  it('opens nothing when the dialog is cancelled, and tells a file it cannot read', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const bridge = shell({ choose_print_file: () => null });
    const user = await showPage();
    await user.click(screen.getByRole('button', { name: 'Druck aus Datei…' }));
    await waitFor(() => expect(bridge.ops('choose_print_file')).toHaveLength(1));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    bridge.on('choose_print_file', () => {
      throw 'Keine Verbrauchsangaben in der Datei gefunden';
    });
    await user.click(screen.getByRole('button', { name: 'Druck aus Datei…' }));
    await waitFor(() =>
      expect(alert).toHaveBeenCalledWith('Fehler beim Lesen der Datei: "Keine Verbrauchsangaben in der Datei gefunden"'),
    );
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('PrintsPage changing and deleting', () => {
  const benchy = printRecord(12, { name: 'Benchy', usages: [{ spool_id: 1, grams: 34 }, { spool_id: 3, grams: 5 }], grams: 39 });

  it('changes a print: the form is filled from it, and update_print gets its id', async () => {
    const bridge = shell({ prints: [benchy], update_print: ({ print }) => print });
    const user = await showPage();
    await user.click(await screen.findByRole('button', { name: '„Benchy“ bearbeiten' }));
    const dialog = screen.getByRole('dialog', { name: 'Druck bearbeiten' });
    const form = within(dialog);
    expect(form.getByLabelText('Name')).toHaveValue('Benchy');
    expect(form.getByLabelText('Datum')).toHaveValue('15.12.2026');
    expect(form.getByRole('combobox', { name: 'Spule 1' })).toHaveValue('Rot #1');
    expect(form.getByRole('combobox', { name: 'Spule 2' })).toHaveValue('Bambu Lab ABS Schwarz');
    // The first row goes; the second row keeps its entries.
    await user.click(form.getByRole('button', { name: 'Spule 1 entfernen' }));
    expect(form.getByRole('combobox', { name: 'Spule 1' })).toHaveValue('Bambu Lab ABS Schwarz');
    expect(form.getByRole('button', { name: 'Spule 1 entfernen' })).toBeDisabled();
    await user.clear(form.getByLabelText('Gramm für Spule 1'));
    await user.type(form.getByLabelText('Gramm für Spule 1'), '7,5');
    await user.click(form.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(bridge.invoked('update_print')).toEqual([
      { print: expect.objectContaining({ id: 12, name: 'Benchy', usages: [{ spool_id: 3, grams: 7.5 }] }) },
    ]);
    expect(bridge.invoked('record_print')).toEqual([]);
  });

  it.each([
    ['yes', true, [{ id: 12 }], 2],
    ['no', false, [], 1],
  ])('deletes after the ask dialog answered %s', async (_answer, confirmed, deletes, loads) => {
    const bridge = shell({ prints: [benchy], ask: () => confirmed, delete_print: () => null });
    const user = await showPage();
    await user.click(await screen.findByRole('button', { name: '„Benchy“ löschen' }));
    await waitFor(() => expect(bridge.ops('ask')).toHaveLength(1));
    expect(bridge.ops('ask')[0]).toMatchObject({
      text: 'Möchtest du den Druck „Benchy“ wirklich löschen? Das Filament wird den Spulen gutgeschrieben.',
      title: 'Druck löschen',
      kind: 'warning',
    });
    await waitFor(() => expect(bridge.invoked('get_prints')).toHaveLength(loads));
    expect(bridge.invoked('delete_print')).toEqual(deletes);
  });

  it('reports a refused delete and keeps the list', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const bridge = shell({
      prints: [benchy],
      ask: () => true,
      delete_print: () => {
        throw 'Druck 12 nicht gefunden';
      },
    });
    const user = await showPage();
    await user.click(await screen.findByRole('button', { name: '„Benchy“ löschen' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Fehler beim Löschen: "Druck 12 nicht gefunden"'));
    expect(bridge.invoked('get_prints')).toHaveLength(1);
  });
});
