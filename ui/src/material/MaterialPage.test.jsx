import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import MaterialPage from './MaterialPage.jsx';
import { fakePageFiles, installFakeBridge } from '../testing/fakeBridge.js';
import { spoolRecord as spool } from '../testing/spoolFixtures.js';

// Counted across tests: the page keeps its list between looks.
let looks = 0;

// A shell with a settings file (null: none yet) and the spool commands.
function shell({ spools = [], settingsText = null, ...handlers } = {}) {
  const files = {};
  if (settingsText !== null) files['settings.json'] = settingsText;
  const bridge = installFakeBridge({
    ...fakePageFiles(files),
    get_spools: () => spools,
    // Every look finds the data changed, unless a test says otherwise.
    get_inventory_summary: () => ({ spools: spools.length, nearly_empty: 0, change_token: `summary-${++looks}` }),
    get_custom_templates: () => [],
    get_journal: () => [],
    get_min_stocks: () => [],
    get_restock_list: () => [],
    ...handlers,
  });
  bridge.files = files;
  return bridge;
}

async function showPage() {
  const user = userEvent.setup();
  render(<MaterialPage />);
  await waitFor(() => expect(screen.queryByRole('button', { name: '👁 Ansicht' })).toBeInTheDocument());
  return user;
}

function bodyRows() {
  const [, body] = screen.getAllByRole('rowgroup');
  return within(body).getAllByRole('row');
}

function labelsInOrder() {
  return bodyRows().map((row) => row.cells[1].textContent);
}

function headerTexts() {
  return screen.getAllByRole('columnheader').map((th) => th.textContent);
}

describe('MaterialPage table', () => {
  it('shows the empty state across 9 columns', async () => {
    shell();
    await showPage();
    const cell = await screen.findByText('Keine Spulen vorhanden. Füge eine neue Spule hinzu!');
    expect(cell).toHaveAttribute('colspan', '9');
    expect(headerTexts()).toEqual(['', 'Spulen-Label ⇅', 'Hersteller ▲', 'Material ⇅', 'Farbe ⇅', 'Aktuell offen ⇅', 'Lager ⇅', 'Ort ⇅', '']);
  });

  it('sorts by a header: ascending, descending, ascending, then another column ascending', async () => {
    shell({
      spools: [
        spool(1, { manufacturer: 'Bambu Lab', name_en: 'b', location: 'Z' }),
        spool(2, { manufacturer: 'Zeta', name_en: 'a', location: 'A' }),
        spool(3, { manufacturer: 'alpha', name_en: 'c', location: 'M' }),
      ],
    });
    const user = await showPage();
    await screen.findByText('b');
    expect(labelsInOrder()).toEqual(['b', 'a', 'c']);
    const header = () => screen.getByRole('columnheader', { name: /Hersteller/ });
    expect(header()).toHaveAttribute('aria-sort', 'ascending');
    await user.click(within(header()).getByRole('button'));
    expect(header()).toHaveAttribute('aria-sort', 'descending');
    expect(header()).toHaveTextContent('Hersteller ▼');
    expect(labelsInOrder()).toEqual(['c', 'a', 'b']);
    await user.click(within(header()).getByRole('button'));
    expect(labelsInOrder()).toEqual(['b', 'a', 'c']);
    await user.click(screen.getByRole('button', { name: /Ort/ }));
    expect(labelsInOrder()).toEqual(['a', 'c', 'b']);
    expect(header()).not.toHaveAttribute('aria-sort');
    expect(header()).toHaveTextContent('Hersteller ⇅');
  });

  it('draws fill levels, colours and stock', async () => {
    shell({
      spools: [
        spool(1, { name_en: 'leer', weight_total: 0, weight_remaining: 0, in_stock_spools: 0, in_stock_refills: 0 }),
        spool(2, { name_en: 'voll', weight_remaining: 1200.5, color: '#FFFFFF', in_stock_spools: 2, in_stock_refills: 3 }),
        spool(3, { name_en: 'bunt', colors: ['#ff0000', '#00ff00', '#0000ff'], in_stock_spools: 0, in_stock_refills: 1 }),
        spool(4, { name_en: '', color: '#ffffff', name_de: 'Deutsch' }),
      ],
    });
    await showPage();
    const row = (label) => screen.getByText(label).closest('tr');
    await screen.findByText('leer');

    expect(within(row('leer')).getByText('0g (0%)')).toBeInTheDocument();
    expect(within(row('leer')).getByTestId('fill-bar')).toHaveStyle({ backgroundColor: '#ef4444', width: '0%' });
    expect(within(row('leer')).getByText('-')).toBeInTheDocument();

    expect(within(row('voll')).getByText('1200.5g (120%)')).toBeInTheDocument();
    expect(within(row('voll')).getByTestId('fill-bar')).toHaveStyle({ backgroundColor: '#3b82f6' });
    // White fades into the light row: it is ringed there, not on a dark one.
    expect(within(row('voll')).getByTestId('color-dot')).toHaveClass('swatch-ring-light');
    expect(within(row('voll')).getByTestId('color-dot')).not.toHaveClass('swatch-ring-dark');
    expect(within(row('voll')).getByTitle('Spule')).toHaveTextContent('2');
    expect(within(row('voll')).getByTitle('Refill')).toHaveTextContent('3');
    expect(within(row('voll')).getByText('|')).toBeInTheDocument();

    const gradient = within(row('bunt')).getByTestId('gradient-swatch');
    const stops = [...gradient.querySelectorAll('stop')].map((s) => [s.getAttribute('offset'), s.getAttribute('stop-color')]);
    expect(stops).toEqual([['0%', '#ff0000'], ['50%', '#00ff00'], ['100%', '#0000ff']]);
    expect(within(row('bunt')).queryByTitle('Spule')).not.toBeInTheDocument();
    expect(within(row('bunt')).getByTitle('Refill')).toHaveTextContent('1');

    const unnamed = screen.getByText('—').closest('tr');
    // Lower-case white is just as light and gets the same ring.
    expect(within(unnamed).getByTestId('color-dot')).toHaveClass('swatch-ring-light');
    expect(within(row('leer')).getByTestId('color-dot')).not.toHaveClass('swatch-ring-light');
    expect(within(row('leer')).getByTestId('color-dot')).toHaveClass('swatch-ring-dark');
    expect(within(unnamed).getByText('Deutsch')).toBeInTheDocument();
  });

  it('reports a failed load with the error as JSON text', async () => {
    shell({
      get_spools: () => {
        throw new Error('no such table: spools');
      },
    });
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    await showPage();
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Fehler beim Laden der Daten: "no such table: spools"'));
    expect(consoleError).toHaveBeenCalledWith('Fehler beim Laden der Spulen:', 'no such table: spools');
    expect(screen.getByText('Keine Spulen vorhanden. Füge eine neue Spule hinzu!')).toBeInTheDocument();
  });
});

describe('MaterialPage columns', () => {
  const stored = (text) => JSON.parse(text).tables.material.visibleColumns;

  it('hides a column stored as hidden, saves the choice after loading and after each tick', async () => {
    const bridge = shell({
      spools: [spool(1)],
      settingsText: JSON.stringify({ extra: 1, tables: { material: { visibleColumns: { location: false } } } }),
    });
    const user = await showPage();
    await waitFor(() => expect(bridge.ops('write_text')).toHaveLength(1));
    expect(headerTexts()).not.toContain('Ort ⇅');
    const saved = stored(bridge.files['settings.json']);
    expect(Object.keys(saved)).toEqual(['label', 'manufacturer', 'type', 'color_name', 'weight_remaining', 'stock_total', 'location', 'actions']);
    expect(saved.location).toBe(false);
    expect(JSON.parse(bridge.files['settings.json'])).not.toHaveProperty('extra');

    await user.click(screen.getByRole('button', { name: '👁 Ansicht' }));
    const menu = screen.getByRole('group', { name: 'Spalten anzeigen' });
    expect(within(menu).getByRole('checkbox', { name: 'Lagerort' })).not.toBeChecked();
    await user.click(within(menu).getByRole('checkbox', { name: 'Lagerort' }));
    await user.click(within(menu).getByRole('checkbox', { name: 'Füllstand' }));
    expect(screen.getByRole('group', { name: 'Spalten anzeigen' })).toBeInTheDocument();
    // Beside each entry whose column reads otherwise in the table, its title there.
    expect([...menu.querySelectorAll(':scope > .column-menu-item')].map((item) => item.textContent)).toEqual([
      'Spulen-Label', 'Hersteller', 'Material', 'Farbe', 'Füllstand„Aktuell offen“', 'Lagerbestand„Lager“', 'Lagerort„Ort“', 'Aktionen',
    ]);
    expect(headerTexts()).toContain('Ort ⇅');
    expect(headerTexts()).not.toContain('Aktuell offen ⇅');
    await waitFor(() => expect(bridge.ops('write_text')).toHaveLength(3));
    expect(stored(bridge.files['settings.json'])).toMatchObject({ location: true, weight_remaining: false });

    await user.click(screen.getByTestId('column-menu-backdrop'));
    expect(screen.queryByRole('group', { name: 'Spalten anzeigen' })).not.toBeInTheDocument();
  });

  it('creates the settings file on first start; unticking everything leaves the first column', async () => {
    const bridge = shell();
    const user = await showPage();
    await waitFor(() => expect(bridge.files['settings.json']).toBeDefined());
    await user.click(screen.getByRole('button', { name: '👁 Ansicht' }));
    for (const box of screen.getAllByRole('checkbox')) await user.click(box);
    expect(screen.getAllByRole('columnheader')).toHaveLength(1);
    expect(screen.getByText('Keine Spulen vorhanden. Füge eine neue Spule hinzu!')).toHaveAttribute('colspan', '9');
    await waitFor(() => expect(Object.values(stored(bridge.files['settings.json']))).toEqual(Array(8).fill(false)));
  });
});

describe('MaterialPage density', () => {
  const storedMaterial = (bridge) => JSON.parse(bridge.files['settings.json']).tables.material;
  const table = () => document.querySelector('.material-table');

  it('takes the density from settings.json, offers it beside the column ticks and keeps the choice', async () => {
    const bridge = shell({
      spools: [spool(1)],
      settingsText: JSON.stringify({ tables: { material: { visibleColumns: { location: false }, density: 'compact' } } }),
    });
    const user = await showPage();
    await waitFor(() => expect(bridge.ops('write_text')).toHaveLength(1));
    expect(table()).toHaveClass('density-compact');
    expect(table().style.getPropertyValue('--spool-row-height')).toBe('44px');
    expect(storedMaterial(bridge)).toEqual({
      visibleColumns: { label: true, manufacturer: true, type: true, color_name: true, weight_remaining: true, stock_total: true, location: false, actions: true },
      density: 'compact',
    });

    await user.click(screen.getByRole('button', { name: '👁 Ansicht' }));
    const menu = screen.getByRole('group', { name: 'Spalten anzeigen' });
    expect(within(menu).getAllByRole('checkbox')).toHaveLength(8);
    const choice = within(menu).getByRole('group', { name: 'Zeilenhöhe' });
    expect(within(choice).getAllByRole('radio').map((radio) => radio.parentElement.textContent)).toEqual(['Kompakt', 'Komfortabel']);
    expect(within(choice).getByRole('radio', { name: 'Kompakt' })).toBeChecked();

    await user.click(within(choice).getByRole('radio', { name: 'Komfortabel' }));
    expect(table()).toHaveClass('density-comfortable');
    expect(table().style.getPropertyValue('--spool-row-height')).toBe('64px');
    await waitFor(() => expect(storedMaterial(bridge).density).toBe('comfortable'));
    expect(storedMaterial(bridge).visibleColumns.location).toBe(false);
    expect(screen.getByRole('group', { name: 'Spalten anzeigen' })).toBeInTheDocument();
  });

  it.each([
    ['no file', null],
    ['a file without a density', JSON.stringify({ tables: { material: { visibleColumns: {} } } })],
    ['an unknown density', JSON.stringify({ tables: { material: { density: 'winzig' } } })],
  ])('is comfortable with %s, and says so at the next save', async (_name, settingsText) => {
    const bridge = shell({ spools: [spool(1)], settingsText });
    await showPage();
    await waitFor(() => expect(bridge.ops('write_text').length).toBeGreaterThan(0));
    expect(table()).toHaveClass('density-comfortable');
    await waitFor(() => expect(storedMaterial(bridge).density).toBe('comfortable'));
  });
});

describe('MaterialPage cells that can be cut', () => {
  it('give every text that may end in "…" its whole text as tooltip', async () => {
    const long = {
      name_en: 'Spule für das große Drachenmodell im Keller',
      manufacturer: 'Polymaker Professional Filaments',
      type: 'PLA Silk Multi-Color',
      name_de: 'Seidenglanz Mehrfarbig Regenbogen',
      color_name_en: 'Rainbow Gradient Sunset',
      color_name_de: 'Regenbogen-Verlauf Sonnenuntergang',
      location: 'Trockenbox 3, oberes Fach links hinten',
    };
    shell({ spools: [spool(1, long)] });
    await showPage();
    const row = (await screen.findByText(long.name_en)).closest('tr');
    for (const text of Object.values(long)) {
      const element = within(row).getByText(text);
      expect(element).toHaveAttribute('title', text);
      expect(element).toHaveClass('truncate');
    }
    expect(within(row).getByText('500g (50%)')).toHaveAttribute('title', '500g (50%)');
  });

  it('draws a colour written without "#" as that colour', async () => {
    shell({ spools: [spool(1, { name_en: 'grün', color: '00AE42' }), spool(2, { name_en: 'hell', color: '#FFFDE7' })] });
    await showPage();
    const dot = (label) => within(screen.getByText(label).closest('tr')).getByTestId('color-dot');
    await screen.findByText('grün');
    expect(dot('grün')).toHaveStyle({ backgroundColor: '#00AE42' });
    expect(dot('hell')).toHaveClass('swatch-ring-light');
  });
});

describe('MaterialPage grouping', () => {
  it('shows a group sum in the weight form, without the noise of adding', async () => {
    shell({
      spools: [1, 2, 3].map((id) => spool(id, { name_en: `Teil ${id}`, weight_remaining: 152.2, weight_total: 1000 })),
    });
    const user = await showPage();
    await screen.findByText('Teil 1');
    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    const [group] = bodyRows();
    expect(within(group).getByText('456.6g (15%)')).toBeInTheDocument();
  });

  it('folds spools of one filament into a group row and expands it', async () => {
    shell({
      spools: [
        spool(1, { name_en: 'eins', location: 'Regal 1', weight_remaining: 300, in_stock_spools: 1, in_stock_refills: 1 }),
        spool(2, { name_en: 'zwei', location: 'Keller', weight_remaining: 450, in_stock_spools: 2 }),
        spool(3, { name_en: 'allein', type: 'PETG', colors: ['#111111', '#222222'] }),
      ],
    });
    const user = await showPage();
    await screen.findByText('eins');
    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    expect(screen.getByRole('button', { name: '☰ Liste', pressed: true })).toBeInTheDocument();
    expect(screen.queryByText('eins')).not.toBeInTheDocument();

    let rows = bodyRows();
    expect(rows).toHaveLength(2);
    const [pla, petg] = rows;
    expect(within(pla).getByRole('button', { name: '▶' })).toBeInTheDocument();
    expect(within(pla).getByText('750g (38%)')).toBeInTheDocument();
    expect(within(pla).getByText('gemischt')).toBeInTheDocument();
    expect(within(pla).getByTitle('Spulen')).toHaveTextContent('3');
    expect(within(pla).getByTitle('Refills')).toHaveTextContent('1');
    expect(within(petg).queryByRole('button', { name: '▶' })).not.toBeInTheDocument();
    expect(within(petg).getByTestId('gradient-swatch')).toBeInTheDocument();
    expect(within(petg).getByText('Regal 1')).toBeInTheDocument();

    await user.click(within(pla).getByRole('button', { name: '▶' }));
    rows = bodyRows();
    expect(rows.map((r) => r.cells[1].textContent)).toEqual(['', 'eins', 'zwei', '']);
    expect(within(rows[0]).getByRole('button', { name: '▼' })).toBeInTheDocument();
    const member = rows[1];
    expect([member.cells[2].textContent, member.cells[3].textContent, member.cells[4].textContent]).toEqual(['', '', '']);
    // Member rows carry the same row actions, side by side in one box.
    const actions = member.querySelector('.cell-actions .row-actions');
    expect([...actions.children].map((button) => button.textContent)).toEqual(['✎', '⚖', '⧉', '🗑']);
    // A group row's only action is its filament's minimum stock.
    expect([...rows[0].querySelector('.cell-actions').children]).toEqual([within(rows[0]).getByRole('textbox', { name: 'Mindestbestand' })]);

    // The expanded set survives a trip to the list and back.
    await user.click(screen.getByRole('button', { name: '☰ Liste' }));
    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    expect(bodyRows()).toHaveLength(4);
    await user.click(within(bodyRows()[0]).getByRole('button', { name: '▼' }));
    expect(bodyRows()).toHaveLength(2);

    // Neither a group row nor a group of one opens the editor.
    await user.click(within(bodyRows()[1]).getByText('PETG'));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('MaterialPage delete', () => {
  it('asks first; "no" calls nothing, "yes" deletes and reloads', async () => {
    let spools = [spool(1, { name_en: 'weg' }), spool(2, { name_en: 'bleibt' })];
    const answers = [false, true];
    const bridge = shell({
      get_spools: () => spools,
      ask: () => answers.shift(),
      delete_spool: ({ id }) => {
        spools = spools.filter((s) => s.id !== id);
        return null;
      },
    });
    const user = await showPage();
    const row = (await screen.findByText('weg')).closest('tr');
    await user.click(within(row).getByRole('button', { name: '🗑' }));
    await waitFor(() => expect(bridge.ops('ask')).toHaveLength(1));
    expect(bridge.ops('ask')[0]).toMatchObject({ text: 'Möchtest du diese Spule wirklich löschen?', title: 'Spule löschen', kind: 'warning' });
    expect(bridge.invoked('delete_spool')).toEqual([]);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    await user.click(within(row).getByRole('button', { name: '🗑' }));
    await waitFor(() => expect(screen.queryByText('weg')).not.toBeInTheDocument());
    expect(bridge.invoked('delete_spool')).toEqual([{ id: 1 }]);
    expect(bridge.invoked('get_spools')).toHaveLength(2);
    expect(screen.getByText('bleibt')).toBeInTheDocument();
  });

  it('alerts a refused delete in double quotes and does not reload', async () => {
    const bridge = shell({
      spools: [spool(1, { name_en: 'weg' })],
      ask: () => true,
      delete_spool: () => {
        throw new Error('Spool ID nicht gefunden');
      },
    });
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const user = await showPage();
    await user.click(within((await screen.findByText('weg')).closest('tr')).getByRole('button', { name: '🗑' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Fehler beim Löschen: "Spool ID nicht gefunden"'));
    expect(bridge.invoked('get_spools')).toHaveLength(1);
  });
});

describe('MaterialPage create and edit', () => {
  it('creates a spool from the editor with its initial weight as remaining weight', async () => {
    let spools = [];
    const bridge = shell({
      get_spools: () => spools,
      save_spool: ({ spool: s }) => {
        spools = [{ ...s, id: 1, name_en: 'PETG #1' }];
        return spools[0];
      },
    });
    const user = await showPage();
    await user.click(screen.getByRole('button', { name: '+ Neue Spule' }));
    expect(screen.getByRole('dialog', { name: 'Neue Spule hinzufügen' })).toBeInTheDocument();
    await user.type(screen.getByLabelText('Hersteller'), 'Prusa');
    await user.type(screen.getByLabelText('Material'), 'PETG');
    await user.click(screen.getByRole('button', { name: /Spezifikationen/ }));
    await user.type(screen.getByLabelText('Füllgewicht (g)'), '800');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));

    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(screen.getByText('PETG #1')).toBeInTheDocument();
    const [{ spool: sent }] = bridge.invoked('save_spool');
    expect(sent).toMatchObject({ manufacturer: 'Prusa', type: 'PETG', weight_total: 800, weight_remaining: 800, in_stock_spools: 1, in_stock_refills: 0 });
    expect(sent).not.toHaveProperty('id');
    expect(bridge.invoked('save_spool')[0]).not.toHaveProperty('base');
  });

  it('edits a record, keeping remaining weight, German name and stock', async () => {
    const record = spool(5, { name_en: 'alt', name_de: 'Deutsch', weight_remaining: 420, in_stock_spools: 3 });
    const bridge = shell({ spools: [record], save_spool: ({ spool: s }) => s });
    const user = await showPage();
    await user.click(await screen.findByText('alt'));
    expect(screen.getByRole('dialog', { name: 'Spule bearbeiten' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /Spezifikationen/ }));
    await user.clear(screen.getByLabelText('Füllgewicht (g)'));
    await user.type(screen.getByLabelText('Füllgewicht (g)'), '750');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(bridge.invoked('save_spool')[0].spool).toMatchObject({
      id: 5,
      name_de: 'Deutsch',
      weight_total: 750,
      weight_remaining: 420,
      in_stock_spools: 3,
      in_stock_refills: 0,
    });
    // The record as loaded goes along: the backend writes only what differs from it.
    expect(bridge.invoked('save_spool')[0].base).toEqual(record);
    expect(bridge.invoked('get_spools')).toHaveLength(2);
  });

  it('opens the editor with ✎ and closes it without saving', async () => {
    shell({ spools: [spool(1, { name_en: 'eins' })] });
    const user = await showPage();
    await user.click(within((await screen.findByText('eins')).closest('tr')).getByRole('button', { name: '✎' }));
    expect(screen.getByLabelText('Spulen-Label (optional)')).toHaveValue('eins');
    await user.click(screen.getByRole('button', { name: 'Abbrechen' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('keeps the editor open with its entries when the save is refused', async () => {
    const bridge = shell({
      save_spool: () => {
        throw new Error('spool.diameter: null ist keine Zahl');
      },
    });
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const user = await showPage();
    await user.click(screen.getByRole('button', { name: '+ Neue Spule' }));
    await user.type(screen.getByLabelText('Hersteller'), 'Prusa');
    await user.type(screen.getByLabelText('Material'), 'PETG');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Fehler beim Speichern: "spool.diameter: null ist keine Zahl"'));
    expect(consoleError).toHaveBeenCalledWith('Fehler beim Speichern:', 'spool.diameter: null ist keine Zahl');
    expect(screen.getByLabelText('Hersteller')).toHaveValue('Prusa');
    expect(bridge.invoked('get_spools')).toHaveLength(1);
  });
});

// A scrolling frame around the page with a view of the given height; the
// table body begins bodyTop px below the view's top edge when not scrolled.
// jsdom has no layout, so the frame reports the geometry a window would.
function scrollingFrame({ viewHeight, bodyTop }) {
  const frame = document.createElement('div');
  frame.style.overflowY = 'auto';
  document.body.appendChild(frame);
  let scrollTop = 0;
  Object.defineProperty(frame, 'clientHeight', { configurable: true, value: viewHeight });
  frame.getBoundingClientRect = () => ({ top: 0, bottom: viewHeight, left: 0, right: 1000, width: 1000, height: viewHeight });
  const body = () => frame.querySelector('.material-table tbody');
  return {
    frame,
    // Places the body as the scroll position puts it, then scrolls there.
    scrollTo(y) {
      scrollTop = y;
      body().getBoundingClientRect = () => ({ top: bodyTop - scrollTop, bottom: 0, left: 0, right: 1000, width: 1000, height: 0 });
      fireEvent.scroll(frame);
    },
    spacers() {
      return [...body().querySelectorAll('tr.spacer-row')].map((row) => [row.previousElementSibling ? 'below' : 'above', parseFloat(row.style.height)]);
    },
  };
}

describe('MaterialPage draws only the rows in view', () => {
  const SPOOL_ROW = 64;
  const GROUP_ROW = 58;
  const padded = (n) => String(n).padStart(4, '0');

  async function showLongList(spools, { viewHeight = 790, bodyTop = 100, settingsText = null } = {}) {
    shell({ spools, settingsText });
    const view = scrollingFrame({ viewHeight, bodyTop });
    const user = userEvent.setup();
    render(<MaterialPage />, { container: view.frame });
    await screen.findByText(spools[0].name_en);
    view.scrollTo(0);
    return { user, view };
  }

  it('sizes the rows in the stylesheet by the heights the window is computed with', async () => {
    const { view } = await showLongList([spool(1)]);
    const table = view.frame.querySelector('.material-table');
    expect(table.style.getPropertyValue('--spool-row-height')).toBe(`${SPOOL_ROW}px`);
    expect(table.style.getPropertyValue('--group-row-height')).toBe(`${GROUP_ROW}px`);
  });

  it('draws the rows in view with spacers for the rest, and keeps the scroll position on a re-sort', async () => {
    const spools = Array.from({ length: 1000 }, (_, i) => spool(i + 1, { name_en: `S${padded(i + 1)}` }));
    const { user, view } = await showLongList(spools);

    // View of 790 px, body 100 px down: rows 0..10 touch it, 8 more are drawn below.
    expect(labelsInOrder()).toEqual(spools.slice(0, 19).map((s) => s.name_en));
    expect(view.spacers()).toEqual([['below', (1000 - 19) * SPOOL_ROW]]);

    // Row 500 at the view's top edge: rows 500..512 in view, 8 more on either side.
    view.scrollTo(100 + 500 * SPOOL_ROW);
    await waitFor(() => expect(labelsInOrder()[0]).toBe('S0493'));
    expect(labelsInOrder()).toEqual(spools.slice(492, 521).map((s) => s.name_en));
    expect(view.spacers()).toEqual([['above', 492 * SPOOL_ROW], ['below', (1000 - 521) * SPOOL_ROW]]);

    // Sorting by label descending: the same places in the list, now holding the new order.
    await user.click(screen.getByRole('button', { name: /Spulen-Label/ }));
    await user.click(screen.getByRole('button', { name: /Spulen-Label/ }));
    expect(screen.getByRole('columnheader', { name: /Spulen-Label/ })).toHaveAttribute('aria-sort', 'descending');
    expect(labelsInOrder()).toEqual(spools.slice(479, 508).reverse().map((s) => s.name_en));
    expect(view.spacers()).toEqual([['above', 492 * SPOOL_ROW], ['below', (1000 - 521) * SPOOL_ROW]]);

    // A row drawn from a scrolled window still opens the editor on its record.
    await user.click(screen.getByText('S0500'));
    expect(screen.getByRole('dialog', { name: 'Spule bearbeiten' })).toBeInTheDocument();
    expect(screen.getByLabelText('Spulen-Label (optional)')).toHaveValue('S0500');
  });

  it('windows the compact rows by their own height, also after switching back', async () => {
    const COMPACT_ROW = 44;
    const spools = Array.from({ length: 1000 }, (_, i) => spool(i + 1, { name_en: `S${padded(i + 1)}` }));
    const compact = JSON.stringify({ tables: { material: { density: 'compact' } } });
    const { user, view } = await showLongList(spools, { settingsText: compact });
    const table = view.frame.querySelector('.material-table');
    expect(table.style.getPropertyValue('--spool-row-height')).toBe(`${COMPACT_ROW}px`);
    expect(table.style.getPropertyValue('--group-row-height')).toBe(`${COMPACT_ROW}px`);

    // View of 790 px, body 100 px down: rows 0..15 touch it, 8 more are drawn below.
    expect(labelsInOrder()).toEqual(spools.slice(0, 24).map((s) => s.name_en));
    expect(view.spacers()).toEqual([['below', (1000 - 24) * COMPACT_ROW]]);

    // Row 500 at the view's top edge: rows 500..517 in view, 8 more on either side.
    view.scrollTo(100 + 500 * COMPACT_ROW);
    await waitFor(() => expect(labelsInOrder()[0]).toBe('S0493'));
    expect(labelsInOrder()).toEqual(spools.slice(492, 526).map((s) => s.name_en));
    expect(view.spacers()).toEqual([['above', 492 * COMPACT_ROW], ['below', (1000 - 526) * COMPACT_ROW]]);

    // Comfortable again: the same scroll position now lies within row 343.
    await user.click(screen.getByRole('button', { name: '👁 Ansicht' }));
    await user.click(screen.getByRole('radio', { name: 'Komfortabel' }));
    view.scrollTo(100 + 500 * COMPACT_ROW);
    await waitFor(() => expect(labelsInOrder()[0]).toBe('S0336'));
    const [above, below] = view.spacers();
    expect(above).toEqual(['above', 335 * SPOOL_ROW]);
    expect(above[1] + bodyRows().length * SPOOL_ROW + below[1]).toBe(1000 * SPOOL_ROW);
  });

  it('windows group rows and the members of an expanded group as one list', async () => {
    // 200 groups of three spools each, told apart by their colour.
    const spools = Array.from({ length: 600 }, (_, i) =>
      spool(i + 1, { name_en: `S${padded(i + 1)}`, color: `#${padded(Math.floor(i / 3))}00` }),
    );
    const { user, view } = await showLongList(spools);
    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    const colourOf = (row) => within(row).getByTestId('color-dot');

    // Group 100 at the view's top edge: groups 100..113 touch the 790 px view.
    view.scrollTo(100 + 100 * GROUP_ROW);
    await waitFor(() => expect(bodyRows()).toHaveLength(14 + 16));
    expect(colourOf(bodyRows()[0])).toHaveStyle({ backgroundColor: '#009200' });
    const groupRow = bodyRows()[8];
    expect(colourOf(groupRow)).toHaveStyle({ backgroundColor: '#010000' });
    expect(view.spacers()).toEqual([['above', 92 * GROUP_ROW], ['below', (200 - 122) * GROUP_ROW]]);

    // Expanding group 100 puts its three members right under it; the list grows by their height.
    await user.click(within(groupRow).getByRole('button', { name: '▶' }));
    const rows = bodyRows();
    expect(rows[8]).toHaveClass('group-row');
    expect(rows.slice(9, 12).map((row) => row.cells[1].textContent)).toEqual(['S0301', 'S0302', 'S0303']);
    expect(rows[12]).toHaveClass('group-row');
    const [above, below] = view.spacers();
    expect(above).toEqual(['above', 92 * GROUP_ROW]);
    const drawnHeight = rows.reduce((sum, row) => sum + (row.classList.contains('group-row') ? GROUP_ROW : SPOOL_ROW), 0);
    expect(above[1] + drawnHeight + below[1]).toBe(200 * GROUP_ROW + 3 * SPOOL_ROW);
  });
});

describe('MaterialPage weighing', () => {
  it('weighs a spool from its row with "⚖" and shows the new remaining weight', async () => {
    let records = [spool(1, { name_en: 'eins', weight_empty: 200, weight_remaining: 700 })];
    const bridge = shell({
      get_spools: () => records,
      weigh_spool: ({ id, gross }) => {
        records = records.map((r) => (r.id === id ? { ...r, weight_remaining: gross - r.weight_empty } : r));
        return null;
      },
    });
    const user = await showPage();
    const row = (await screen.findByText('eins')).closest('tr');
    await user.click(within(row).getByRole('button', { name: '⚖' }));
    // The row's own click (the editor) does not also happen.
    expect(screen.queryByRole('dialog', { name: 'Spule bearbeiten' })).not.toBeInTheDocument();
    const dialog = within(screen.getByRole('dialog', { name: 'Spule wiegen' }));
    await user.type(dialog.getByLabelText('Gewicht auf der Waage (g)'), '612');
    expect(dialog.getByRole('status')).toHaveTextContent('412 g');
    await user.click(dialog.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(bridge.invoked('weigh_spool')).toEqual([{ id: 1, gross: 612 }]);
    expect(await within(screen.getByText('eins').closest('tr')).findByText('412g (41%)')).toBeInTheDocument();
  });

  it('shows a spool below zero in red with a hint to weigh it', async () => {
    shell({ spools: [spool(1, { name_en: 'minus', weight_remaining: -12 }), spool(2, { name_en: 'null', weight_remaining: 0 })] });
    await showPage();
    const below = within((await screen.findByText('minus')).closest('tr')).getByText('-12g (-1%) · bitte wiegen');
    expect(below).toHaveClass('fill-negative');
    expect(below).toHaveAttribute('title', '-12g (-1%) · bitte wiegen');
    expect(within(screen.getByText('null').closest('tr')).getByText('0g (0%)')).not.toHaveClass('fill-negative');
  });

  it('saves the editor after a weigh-in with the weighed remaining weight, not the one it opened with', async () => {
    let records = [spool(5, { name_en: 'alt', weight_empty: 250, weight_remaining: 420 })];
    const bridge = shell({
      get_spools: () => records,
      weigh_spool: ({ gross }) => {
        records = [{ ...records[0], weight_remaining: gross - 250 }];
        return null;
      },
      save_spool: ({ spool: s }) => s,
    });
    const user = await showPage();
    await user.click(await screen.findByText('alt'));
    await user.click(screen.getByRole('button', { name: 'Wiegen' }));
    const weigh = within(screen.getByRole('dialog', { name: 'Spule wiegen' }));
    await user.type(weigh.getByLabelText('Gewicht auf der Waage (g)'), '550');
    await user.click(weigh.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Spule wiegen' })).not.toBeInTheDocument());
    const editor = within(screen.getByRole('dialog', { name: 'Spule bearbeiten' }));
    expect(await editor.findByText('Rest: 300 g')).toBeInTheDocument();
    await user.type(editor.getByLabelText('Lagerort'), ' oben');
    await user.click(editor.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(bridge.invoked('save_spool')[0].spool).toMatchObject({ id: 5, weight_remaining: 300, location: 'Regal 1 oben' });
  });
});

describe('MaterialPage grouping by place', () => {
  it('offers the place beside the filament, gathers each place\'s spools and the placeless ones', async () => {
    shell({
      spools: [
        spool(1, { name_en: 'eins', location: 'Keller', weight_remaining: 300, in_stock_spools: 1, in_stock_refills: 2 }),
        spool(2, { name_en: 'zwei', location: '  ', type: 'PETG' }),
        spool(3, { name_en: 'drei', location: 'Keller', type: 'PETG', weight_remaining: 450, in_stock_spools: 2 }),
        spool(4, { name_en: 'vier', location: '' }),
      ],
    });
    const user = await showPage();
    await screen.findByText('eins');
    expect(screen.queryByRole('combobox', { name: 'Gruppieren nach' })).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    const choice = screen.getByRole('combobox', { name: 'Gruppieren nach' });
    expect(choice).toHaveValue('filament');
    expect(bodyRows()).toHaveLength(2);

    await user.selectOptions(choice, 'place');
    let rows = bodyRows();
    expect(rows.map((row) => row.cells[1].textContent)).toEqual(['Keller 2 Spulen', 'ohne Ort 2 Spulen']);
    const [keller, none] = rows;
    expect(within(keller).getByText('750g (38%)')).toBeInTheDocument();
    expect(within(keller).getByTitle('Spulen')).toHaveTextContent('3');
    expect(within(keller).getByTitle('Refills')).toHaveTextContent('2');
    // The filament's cells and its minimum belong to the filament's rows.
    expect([keller.cells[2].textContent, keller.cells[3].textContent, keller.cells[4].textContent]).toEqual(['', '', '']);
    expect(within(keller).queryByRole('textbox', { name: 'Mindestbestand' })).not.toBeInTheDocument();
    expect(none.cells[7].textContent).toBe('-');

    await user.click(within(keller).getByRole('button', { name: '▶' }));
    rows = bodyRows();
    expect(rows.map((row) => row.cells[1].textContent)).toEqual(['Keller 2 Spulen', 'eins', 'drei', 'ohne Ort 2 Spulen']);
    // Members show their filament, as the rows of the list do.
    expect(within(rows[2]).getByText('PETG')).toBeInTheDocument();

    // Back to the filament: its groups start closed, the place's key opens none of them.
    await user.selectOptions(choice, 'filament');
    expect(bodyRows()).toHaveLength(2);
    expect(within(bodyRows()[0]).getByRole('button', { name: '▶' })).toBeInTheDocument();
  });
});

describe('MaterialPage filter', () => {
  const shelf = () => [
    spool(1, { name_en: 'Rolle A', color_name_en: 'Green', color_name_de: 'Grün', location: 'Regal 1' }),
    spool(2, { name_en: 'Rolle B', color_name_en: 'Green', color_name_de: 'Grün', location: 'Keller' }),
    spool(3, { name_en: 'Rolle C', manufacturer: 'Prusament', type: 'PETG', location: 'Regal 1' }),
  ];
  const filterField = () => screen.getByRole('searchbox', { name: 'Spulen filtern' });
  const count = () => screen.getByRole('status').textContent;

  it('shows only the spools every word matches, with the count, in list and grouped mode', async () => {
    shell({ spools: shelf() });
    const user = await showPage();
    await screen.findByText('Rolle A');
    expect(count()).toBe('3 von 3 Spulen');

    await user.type(filterField(), 'grun regal');
    expect(labelsInOrder()).toEqual(['Rolle A']);
    expect(count()).toBe('1 von 3 Spulen');

    await user.clear(filterField());
    await user.type(filterField(), 'GRÜN');
    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    // One group of the two green spools; the PETG group is filtered away.
    expect(bodyRows()).toHaveLength(1);
    expect(within(bodyRows()[0]).getByTitle('Spulen')).toHaveTextContent('2');
    expect(count()).toBe('2 von 3 Spulen');
  });

  it('Escape empties the filter; the sort stays', async () => {
    shell({ spools: shelf() });
    const user = await showPage();
    await screen.findByText('Rolle A');
    const header = () => within(screen.getByRole('columnheader', { name: /Spulen-Label/ })).getByRole('button');
    await user.click(header());
    await user.click(header());
    await user.type(filterField(), 'rolle');
    expect(labelsInOrder()).toEqual(['Rolle C', 'Rolle B', 'Rolle A']);
    await user.type(filterField(), ' regal');
    expect(labelsInOrder()).toEqual(['Rolle C', 'Rolle A']);
    await user.keyboard('{Escape}');
    expect(filterField()).toHaveValue('');
    expect(labelsInOrder()).toEqual(['Rolle C', 'Rolle B', 'Rolle A']);
  });

  it('a scanned label opens its spool at Enter and empties the filter; an unknown id opens nothing', async () => {
    shell({ spools: shelf() });
    const user = await showPage();
    await screen.findByText('Rolle A');
    await user.type(filterField(), 'trolvin:spool:99{Enter}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await user.clear(filterField());
    await user.type(filterField(), 'trolvin:spool:2{Enter}');
    expect(screen.getByRole('dialog', { name: 'Spule bearbeiten' })).toBeInTheDocument();
    expect(screen.getByLabelText('Spulen-Label (optional)')).toHaveValue('Rolle B');
    expect(filterField()).toHaveValue('');
  });

  // The place a click chose, as the chip beside the filter field shows it.
  const placeChip = () => screen.queryByText(/^Ort: /);

  it('one click on a place shows only its spools, with the words typed; Escape and "✕" show every place again', async () => {
    shell({ spools: [...shelf(), spool(4, { name_en: 'Rolle D', location: 'Regal 10' })] });
    const user = await showPage();
    await screen.findByText('Rolle A');

    await user.click(within(screen.getByText('Rolle A').closest('tr')).getByRole('button', { name: 'Regal 1' }));
    // The click filters and opens nothing; "Regal 10" is another place.
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(labelsInOrder()).toEqual(['Rolle A', 'Rolle C']);
    expect(count()).toBe('2 von 4 Spulen');
    expect(placeChip()).toHaveTextContent('Ort: Regal 1');
    await user.type(filterField(), 'grun');
    expect(labelsInOrder()).toEqual(['Rolle A']);

    await user.keyboard('{Escape}');
    expect(filterField()).toHaveValue('');
    expect(placeChip()).not.toBeInTheDocument();
    expect(count()).toBe('4 von 4 Spulen');

    // The field's own "✕" empties it and sends "search": the place goes too; a
    // "search" with words left keeps it.
    await user.click(within(screen.getByText('Rolle B').closest('tr')).getByRole('button', { name: 'Keller' }));
    await user.type(filterField(), 'rolle');
    fireEvent(filterField(), new Event('search'));
    expect(placeChip()).toHaveTextContent('Ort: Keller');
    fireEvent.input(filterField(), { target: { value: '' } });
    fireEvent(filterField(), new Event('search'));
    expect(placeChip()).not.toBeInTheDocument();
    expect(count()).toBe('4 von 4 Spulen');

    await user.click(within(screen.getByText('Rolle B').closest('tr')).getByRole('button', { name: 'Keller' }));
    expect(labelsInOrder()).toEqual(['Rolle B']);
    await user.click(screen.getByRole('button', { name: 'Ortsfilter entfernen' }));
    expect(labelsInOrder()).toEqual(['Rolle A', 'Rolle B', 'Rolle D', 'Rolle C']);

    // A group row of one place filters by it too; a mixed one offers none.
    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    const [green, other, petg] = bodyRows();
    expect(within(green).getByText('gemischt')).toBeInTheDocument();
    expect(within(green).queryByRole('button', { name: /Regal|Keller/ })).not.toBeInTheDocument();
    expect(within(other).getByRole('button', { name: 'Regal 10' })).toBeInTheDocument();
    await user.click(within(petg).getByRole('button', { name: 'Regal 1' }));
    expect(bodyRows()).toHaveLength(2);
    expect(count()).toBe('2 von 4 Spulen');
  });

  it('a scanned label also opens when the typing pauses', async () => {
    shell({ spools: shelf() });
    const user = await showPage();
    await screen.findByText('Rolle A');
    await user.type(filterField(), 'trolvin:spool:3');
    expect(await screen.findByRole('dialog', { name: 'Spule bearbeiten' })).toBeInTheDocument();
    expect(screen.getByLabelText('Spulen-Label (optional)')).toHaveValue('Rolle C');
  });
});

describe('MaterialPage stock and restocking', () => {
  it('+ and − change the count of the row\'s kind without opening the editor', async () => {
    const bridge = shell({
      spools: [spool(1, { name_en: 'voll', in_stock_spools: 1 }), spool(2, { name_en: 'nachfüll', in_stock_spools: 0, in_stock_refills: 1 })],
      set_stock: ({ id, spools, refills }) => spool(id, { name_en: id === 1 ? 'voll' : 'nachfüll', in_stock_spools: spools, in_stock_refills: refills }),
    });
    const user = await showPage();
    const row = (label) => screen.getByText(label).closest('tr');
    await screen.findByText('voll');
    await user.click(within(row('voll')).getByRole('button', { name: 'Eine Spule mehr' }));
    await user.click(within(row('nachfüll')).getByRole('button', { name: 'Ein Refill weniger' }));
    expect(bridge.invoked('set_stock')).toEqual([
      { id: 1, spools: 2, refills: 0 },
      { id: 2, spools: 0, refills: 0 },
    ]);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await waitFor(() => expect(within(row('voll')).getByTitle('Spule')).toHaveTextContent('2'));
    // At 0 there is nothing to take away.
    expect(within(row('nachfüll')).getByRole('button', { name: 'Eine Spule weniger' })).toBeDisabled();
    expect(bridge.invoked('get_restock_list').length).toBeGreaterThanOrEqual(3);
  });

  it('the editor saves typed stock counts and the filament\'s minimum', async () => {
    const record = spool(5, { name_en: 'alt', in_stock_spools: 1 });
    const bridge = shell({
      spools: [record],
      get_min_stocks: () => [{ key: 'Bambu Lab|PLA|Black|Schwarz||#000000', min: 2 }],
      save_spool: ({ spool: s }) => s,
      set_min_stock: () => null,
    });
    const user = await showPage();
    await user.click(await screen.findByText('alt'));
    expect(screen.getByLabelText('Mindestbestand')).toHaveValue('2');
    await user.clear(screen.getByLabelText('Volle Spulen im Lager'));
    await user.type(screen.getByLabelText('Volle Spulen im Lager'), '4');
    await user.clear(screen.getByLabelText('Refills im Lager'));
    await user.type(screen.getByLabelText('Refills im Lager'), '2');
    await user.clear(screen.getByLabelText('Mindestbestand'));
    await user.type(screen.getByLabelText('Mindestbestand'), '7');
    await user.click(screen.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(bridge.invoked('save_spool')[0].spool).toMatchObject({ id: 5, in_stock_spools: 4, in_stock_refills: 2 });
    expect(bridge.invoked('set_min_stock')).toEqual([{ key: 'Bambu Lab|PLA|Black|Schwarz||#000000', min: 7 }]);
  });

  it('sets a minimum from the group row and lists what to buy', async () => {
    let restock = [];
    const bridge = shell({
      spools: [spool(1, { name_en: 'eins', in_stock_spools: 1 })],
      set_min_stock: ({ key, min }) => {
        restock = [{ key, manufacturer: 'Bambu Lab', material: 'PLA', color_name_en: 'Black', color_name_de: 'Schwarz', color: '#000000', stock: 1, min, to_buy: min - 1, last_price: 19.5 }];
        return null;
      },
      get_restock_list: () => restock,
    });
    const user = await showPage();
    await screen.findByText('eins');
    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    const field = within(bodyRows()[0]).getByRole('textbox', { name: 'Mindestbestand' });
    await user.type(field, '3{Enter}');
    await waitFor(() => expect(bridge.invoked('set_min_stock')).toEqual([{ key: 'Bambu Lab|PLA|Black|Schwarz||#000000', min: 3 }]));
    await user.click(await screen.findByRole('button', { name: '🛒 Nachkaufen (1)' }));
    const panel = screen.getByRole('region', { name: 'Nachkaufen' });
    expect(within(panel).getByRole('listitem')).toHaveTextContent('2 × Bambu Lab PLA Black / Schwarz Bestand 1 / Minimum 3');
  });

  it('copies the restock list as text', async () => {
    const entry = { key: 'k', manufacturer: 'Extrudr', material: 'PETG', color_name_en: 'White', color_name_de: 'Weiß', color: '#ffffff', stock: 0, min: 2, to_buy: 2, last_price: null };
    shell({ get_restock_list: () => [entry] });
    const user = await showPage();
    await user.click(await screen.findByRole('button', { name: '🛒 Nachkaufen (1)' }));
    await user.click(screen.getByRole('button', { name: 'Als Text kopieren' }));
    expect(await screen.findByText('Kopiert')).toBeInTheDocument();
    expect(await navigator.clipboard.readText()).toBe('2 × Extrudr PETG White / Weiß (Bestand 0, Minimum 2)');
  });

  it('"Duplizieren" stores a copy and opens it in the editor', async () => {
    let spools = [spool(1, { name_en: 'eins' })];
    const bridge = shell({
      get_spools: () => spools,
      duplicate_spool: ({ id }) => {
        const copy = spool(2, { name_en: 'PLA #2', weight_remaining: 1000 });
        spools = [...spools, copy];
        return copy;
      },
    });
    const user = await showPage();
    await user.click(within((await screen.findByText('eins')).closest('tr')).getByRole('button', { name: 'Duplizieren' }));
    expect(await screen.findByRole('dialog', { name: 'Spule bearbeiten' })).toBeInTheDocument();
    expect(screen.getByLabelText('Spulen-Label (optional)')).toHaveValue('PLA #2');
    expect(bridge.invoked('duplicate_spool')).toEqual([{ id: 1 }]);
    expect(screen.getByText('PLA #2')).toBeInTheDocument();
  });
});

const SHARING_OFF = { enabled: false, address: 'https://werkstatt:8442', fingerprint: null };

describe('MaterialPage labels', () => {
  it('while the inventory is shared, a label carries the link a phone opens', async () => {
    shell({
      spools: [spool(4, { name_en: 'vier' })],
      get_network_sharing: () => ({ enabled: true, address: 'https://werkstatt:9443', fingerprint: 'SHA256:AB' }),
    });
    const user = await showPage();
    await screen.findByText('vier');
    await user.click(screen.getByRole('checkbox', { name: 'vier auswählen' }));
    await user.click(screen.getByRole('button', { name: 'Weitere ▾' }));
    await user.click(screen.getByRole('button', { name: /Etiketten drucken/ }));
    const sheet = screen.getByRole('dialog', { name: 'Etiketten drucken' });
    await waitFor(() =>
      expect(within(sheet).getByRole('img').getAttribute('aria-label')).toBe('https://werkstatt:9443/s/4'),
    );
  });

  it('"alle auswählen" takes the filtered spools; the preview shows their labels and prints', async () => {
    const bridge = shell({
      spools: [
        spool(1, { name_en: 'eins', location: 'Keller' }),
        spool(2, { name_en: 'zwei', location: 'Regal' }),
        spool(3, { name_en: 'drei', location: 'Regal' }),
      ],
      print: () => null,
      get_network_sharing: () => SHARING_OFF,
    });
    const user = await showPage();
    await screen.findByText('eins');
    // The count shows also while "Weitere ▾" is closed.
    const printButton = () => screen.getByRole('button', { name: /Etiketten drucken/, hidden: true });
    expect(printButton()).toBeDisabled();

    await user.type(screen.getByRole('searchbox', { name: 'Spulen filtern' }), 'regal');
    await user.click(screen.getByRole('checkbox', { name: 'alle auswählen' }));
    expect(printButton()).toHaveTextContent('🏷 Etiketten drucken (2)');
    await user.clear(screen.getByRole('searchbox', { name: 'Spulen filtern' }));
    await user.click(screen.getByRole('checkbox', { name: 'eins auswählen' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(printButton()).toHaveTextContent('(3)');
    // With everything shown chosen, the box lets the shown ones go.
    await user.click(screen.getByRole('checkbox', { name: 'alle auswählen' }));
    expect(printButton()).toHaveTextContent('(0)');
    await user.click(screen.getByRole('checkbox', { name: 'zwei auswählen' }));
    await user.click(screen.getByRole('checkbox', { name: 'drei auswählen' }));
    // A chosen row is marked, so that its actions show without the pointer on it.
    const marked = ['eins', 'zwei', 'drei'].map((name) => screen.getByText(name).closest('tr').classList.contains('selected-row'));
    expect(marked).toEqual([false, true, true]);

    await user.click(screen.getByRole('button', { name: 'Weitere ▾' }));
    await user.click(printButton());
    // The entry leads elsewhere: the menu closes behind the sheet.
    expect(screen.getByRole('button', { name: 'Weitere ▾' })).toHaveAttribute('aria-expanded', 'false');
    const sheet = screen.getByRole('dialog', { name: 'Etiketten drucken' });
    const codes = within(sheet).getAllByRole('img').map((svg) => svg.getAttribute('aria-label'));
    expect(codes).toEqual(['trolvin:spool:2', 'trolvin:spool:3']);
    expect(sheet.querySelectorAll('.label-page')).toHaveLength(2);
    await user.click(within(sheet).getByRole('button', { name: 'A4 3 × 8' }));
    expect(sheet.querySelectorAll('.label-page')).toHaveLength(1);
    expect(document.querySelector('style').textContent).toContain('size: A4');
    expect(within(sheet).getAllByText('PLA · 1.75 mm')).toHaveLength(2);

    await user.click(within(sheet).getByRole('button', { name: 'Drucken' }));
    expect(bridge.ops('print')).toHaveLength(1);
    await user.click(within(sheet).getByRole('button', { name: 'Schließen' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});
