import { render, screen, waitFor, within } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import MaterialPage from './MaterialPage.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { spoolRecord as spool } from '../testing/spoolFixtures.js';
import { groupSpoolsBy } from './spoolTable.js';
import { WINDOWED_ABOVE } from './spoolWindow.js';

let looks = 0;

// A long inventory as the backend answers it: `stored` stands for its first
// rows (the backend's order is its own affair here), `count` for its size.
function longShell({ stored, count = WINDOWED_ABOVE + 1, ...handlers }) {
  return installFakeBridge({
    exists: () => false,
    mkdir: () => null,
    write_text: () => null,
    get_inventory_summary: () => ({ spools: count, nearly_empty: 0, change_token: `summary-${++looks}` }),
    get_spool_rows: ({ offset, limit, grouped, group_by: by = 'filament' }) => {
      const rows = grouped
        ? groupSpoolsBy(by, stored).map(({ spools, ...group }) => ({ kind: 'group', expanded: false, group }))
        : stored.map((record) => ({ kind: 'spool', member: false, spool: record }));
      return { spools: count, shown: stored.length, total: rows.length, open: [], rows: rows.slice(offset, offset + limit) };
    },
    get_custom_templates: () => [],
    get_journal: () => [],
    get_min_stocks: () => [],
    get_restock_list: () => [],
    ...handlers,
  });
}

async function showPage() {
  const user = userEvent.setup();
  render(<MaterialPage />);
  await waitFor(() => expect(screen.queryByRole('button', { name: '👁 Ansicht' })).toBeInTheDocument());
  return user;
}

function labels() {
  const [, body] = screen.getAllByRole('rowgroup');
  return within(body)
    .getAllByRole('row')
    .map((row) => row.cells[1].textContent);
}

const lastAsked = (bridge) => bridge.invoked('get_spool_rows').at(-1);

describe('MaterialPage of a long inventory', () => {
  it('asks the backend for the rows in view instead of loading the list', async () => {
    const bridge = longShell({ stored: [spool(1, { name_en: 'eins' }), spool(2, { name_en: 'zwei' })] });
    await showPage();
    await screen.findByText('eins');
    expect(labels()).toEqual(['eins', 'zwei']);
    expect(screen.getByRole('status')).toHaveTextContent(`2 von ${WINDOWED_ABOVE + 1} Spulen`);
    expect(bridge.invoked('get_spools')).toEqual([]);
    expect(lastAsked(bridge)).toEqual({
      sort: { key: 'manufacturer', direction: 'asc' },
      filter: '',
      grouped: false,
      expanded: [],
      offset: 0,
      limit: expect.any(Number),
    });
    expect(lastAsked(bridge).limit).toBeGreaterThanOrEqual(60);
  });

  it('loads the whole list at the threshold and below', async () => {
    const bridge = longShell({ stored: [], count: WINDOWED_ABOVE, get_spools: () => [spool(1, { name_en: 'eins' })] });
    await showPage();
    await screen.findByText('eins');
    expect(bridge.invoked('get_spool_rows')).toEqual([]);
    expect(screen.getByRole('status')).toHaveTextContent('1 von 1 Spulen');
  });

  it('asks again with the sort, the filter, the grouping and the open groups', async () => {
    const stored = [spool(1, { name_en: 'eins' }), spool(2, { name_en: 'zwei' }), spool(3, { name_en: 'drei', color: '#123456' })];
    const bridge = longShell({ stored });
    const user = await showPage();
    await screen.findByText('eins');

    const [, body] = screen.getAllByRole('rowgroup');
    expect(body).not.toHaveAttribute('aria-busy');
    let answer;
    const answering = bridge.handlers.get_spool_rows;
    bridge.on('get_spool_rows', () => new Promise((resolve) => (answer = resolve)));
    await user.click(screen.getByRole('button', { name: /Ort/ }));
    await waitFor(() => expect(lastAsked(bridge).sort).toEqual({ key: 'location', direction: 'asc' }));
    // The rows of the old order stay until the new ones come, marked busy.
    expect(body).toHaveAttribute('aria-busy', 'true');
    expect(labels()).toEqual(['eins', 'zwei', 'drei']);
    answer({ spools: WINDOWED_ABOVE + 1, shown: 1, total: 1, open: [], rows: [{ kind: 'spool', member: false, spool: stored[2] }] });
    await waitFor(() => expect(labels()).toEqual(['drei']));
    expect(body).not.toHaveAttribute('aria-busy');
    bridge.on('get_spool_rows', answering);
    await user.click(screen.getByRole('button', { name: /Ort/ }));
    await waitFor(() => expect(lastAsked(bridge).sort).toEqual({ key: 'location', direction: 'desc' }));

    await user.type(screen.getByLabelText('Spulen filtern'), 'grün');
    await waitFor(() => expect(lastAsked(bridge).filter).toBe('grün'));
    await user.clear(screen.getByLabelText('Spulen filtern'));

    await waitFor(() => expect(lastAsked(bridge).filter).toBe(''));
    const listLimit = lastAsked(bridge).limit;
    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    await waitFor(() => expect(lastAsked(bridge)).toMatchObject({ grouped: true, expanded: [], filter: '' }));
    // Grouping costs the backend the whole table: a grouped window reaches further.
    expect(lastAsked(bridge).limit).toBeGreaterThan(listLimit);
    const toggle = await screen.findByRole('button', { name: '▶' });
    await user.click(toggle);
    await waitFor(() => expect(lastAsked(bridge).expanded).toEqual(['Bambu Lab|PLA|Black|Schwarz||#000000']));
  });

  it('asks for the place clicked and for the groups by place, and draws what the backend answers', async () => {
    const stored = [spool(1, { name_en: 'eins', location: 'Keller' }), spool(2, { name_en: 'zwei', location: 'Regal' })];
    const bridge = longShell({ stored });
    const user = await showPage();
    await screen.findByText('eins');
    await user.click(screen.getByRole('button', { name: 'Keller' }));
    await waitFor(() => expect(lastAsked(bridge)).toMatchObject({ filter: '', place: 'Keller', grouped: false }));
    expect(lastAsked(bridge)).not.toHaveProperty('group_by');

    await user.click(screen.getByRole('button', { name: '◫ Gruppieren' }));
    await waitFor(() => expect(lastAsked(bridge)).toMatchObject({ grouped: true, place: 'Keller' }));
    expect(lastAsked(bridge)).not.toHaveProperty('group_by');
    await user.selectOptions(screen.getByRole('combobox', { name: 'Gruppieren nach' }), 'place');
    await waitFor(() => expect(lastAsked(bridge)).toMatchObject({ grouped: true, group_by: 'place', expanded: [] }));
    await waitFor(() => expect(labels()).toEqual(['Keller 1 Spule', 'Regal 1 Spule']));

    // Escape clears the place with the words: the backend is asked for every place.
    await user.type(screen.getByLabelText('Spulen filtern'), '{Escape}');
    await waitFor(() => expect(lastAsked(bridge)).not.toHaveProperty('place'));
    expect(lastAsked(bridge)).toMatchObject({ filter: '', group_by: 'place' });
  });

  it('keeps the row actions: a stock step and a deletion ask for the window again', async () => {
    let stored = [spool(1, { name_en: 'eins', in_stock_spools: 1 }), spool(2, { name_en: 'zwei' })];
    const bridge = longShell({
      get stored() {
        return stored;
      },
      set_stock: ({ id, spools, refills }) => {
        stored = stored.map((s) => (s.id === id ? { ...s, in_stock_spools: spools, in_stock_refills: refills } : s));
        return stored.find((s) => s.id === id);
      },
      ask: () => true,
      delete_spool: ({ id }) => {
        stored = stored.filter((s) => s.id !== id);
        return null;
      },
    });
    // The handler reads the current rows at every question.
    bridge.on('get_spool_rows', ({ offset, limit }) => ({
      spools: WINDOWED_ABOVE + 1,
      shown: stored.length,
      total: stored.length,
      open: [],
      rows: stored.slice(offset, offset + limit).map((record) => ({ kind: 'spool', member: false, spool: record })),
    }));
    const user = await showPage();
    const row = (await screen.findByText('eins')).closest('tr');
    await user.click(within(row).getByRole('button', { name: 'Eine Spule mehr' }));
    await waitFor(() => expect(within(screen.getByText('eins').closest('tr')).getByTitle('Spule')).toHaveTextContent('2'));
    expect(bridge.invoked('set_stock')).toEqual([{ id: 1, spools: 2, refills: 0 }]);

    await user.click(within(screen.getByText('zwei').closest('tr')).getByRole('button', { name: '🗑' }));
    await waitFor(() => expect(screen.queryByText('zwei')).not.toBeInTheDocument());
    expect(bridge.invoked('delete_spool')).toEqual([{ id: 2 }]);
    expect(bridge.invoked('get_spools')).toEqual([]);
  });

  it('opens a scanned label through the backend', async () => {
    const bridge = longShell({
      stored: [spool(1, { name_en: 'eins' })],
      get_spool: ({ id }) => spool(id, { name_en: 'gescannt' }),
    });
    const user = await showPage();
    await screen.findByText('eins');
    await user.type(screen.getByLabelText('Spulen filtern'), 'trolvin:spool:77{Enter}');
    await waitFor(() => expect(bridge.invoked('get_spool')).toEqual([{ id: 77 }]));
    expect(await screen.findByDisplayValue('gescannt')).toBeInTheDocument();
    expect(screen.getByLabelText('Spulen filtern')).toHaveValue('');
  });

  it('chooses every spool the filter shows for the labels', async () => {
    const stored = [spool(1, { name_en: 'eins' }), spool(2, { name_en: 'zwei' })];
    const bridge = longShell({ stored });
    const user = await showPage();
    await screen.findByText('eins');
    await user.click(screen.getByRole('checkbox', { name: 'alle auswählen' }));
    await waitFor(() => expect(screen.getByRole('button', { name: /Etiketten drucken/, hidden: true })).toHaveTextContent('(2)'));
    expect(lastAsked(bridge)).toMatchObject({ grouped: false, offset: 0, limit: 2 });
    expect(screen.getByRole('checkbox', { name: 'alle auswählen' })).toBeChecked();
    await user.click(screen.getByRole('checkbox', { name: 'alle auswählen' }));
    expect(screen.getByRole('button', { name: /Etiketten drucken/, hidden: true })).toHaveTextContent('(0)');
  });
});
