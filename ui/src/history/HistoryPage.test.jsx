import { act, render, screen, waitFor, within } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import HistoryPage, { JOURNAL_PAGE_SIZE, JOURNAL_REFRESH_MS } from './HistoryPage.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { printerRecord, slotRecord } from '../testing/printerFixtures.js';
import { spoolRecord } from '../testing/spoolFixtures.js';
import { journalEvent } from '../testing/usageFixtures.js';

const SPOOLS = [
  spoolRecord(1, { name_en: 'Rot #1', color_name_de: 'Rot', weight_remaining: 812 }),
  spoolRecord(2, { name_en: 'Blau #2', color_name_de: 'Blau', weight_remaining: 300 }),
];

function shell({ events = [], printers = [], ...handlers } = {}) {
  return installFakeBridge({ get_spools: () => SPOOLS, get_journal: () => events, get_printers: () => printers, ...handlers });
}

async function showPage() {
  const user = userEvent.setup();
  render(<HistoryPage />);
  await screen.findByRole('heading', { level: 1, name: 'Protokoll' });
  return user;
}

function rows() {
  const [, body] = screen.getAllByRole('rowgroup');
  return within(body).queryAllByRole('row');
}

function rowTexts() {
  return rows().map((row) => [...row.cells].map((cell) => cell.textContent));
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('HistoryPage', () => {
  it('shows each event in local time with its spool, its sentence and the weight after it', async () => {
    const at = new Date(2026, 11, 15, 14, 30).toISOString().replace('.000', '');
    shell({
      events: [
        journalEvent(3, { at, kind: 'used', grams_delta: -34, weight_after: 778, print_id: 5, details: { print_name: 'Benchy' } }),
        journalEvent(2, { at, spool_label: 'Alt #9', spool_id: 9, kind: 'weighed', weight_after: -12 }),
      ],
    });
    await showPage();
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(rowTexts()).toEqual([
      // A spool still kept shows its place beside the label; a deleted one only its label.
      ['15.12.2026, 14:30', 'PLA #1Regal 1', 'Verbraucht: 34 g für „Benchy“', '778 g'],
      ['15.12.2026, 14:30', 'Alt #9', 'Gewogen: -12 g', '-12 g'],
    ]);
    const kept = rows()[0].cells[1];
    expect(within(kept).getByTestId('spool-swatch')).toBeInTheDocument();
    expect(kept).toHaveAttribute('title', 'PLA #1 · Bambu Lab · PLA · Rot · Regal 1 · Rest 812 g');
    expect(within(rows()[1].cells[1]).queryByTestId('spool-swatch')).toBeNull();
    expect(rows()[1].cells[3]).toHaveClass('negative');
    expect(rows()[0].cells[3]).not.toHaveClass('negative');
  });

  it('names the printer slot a spool is loaded in, in its row and in the filter\'s chooser', async () => {
    const user = userEvent.setup();
    shell({
      events: [journalEvent(2, { spool_id: 2, spool_label: 'Blau #2' }), journalEvent(1, { spool_id: 1, spool_label: 'Rot #1' })],
      printers: [printerRecord(1, { name: 'X1C', slots: [slotRecord(0), slotRecord(1, { spool_id: 2 })] })],
    });
    render(<HistoryPage />);
    await waitFor(() => expect(rows()[0].cells[1]).toHaveTextContent('X1C · AMS 1 · Slot 2'));
    expect(rowTexts().map((cells) => cells[1])).toEqual(['Blau #2Regal 1X1C · AMS 1 · Slot 2', 'Rot #1Regal 1']);
    expect(rows()[0].cells[1]).toHaveAttribute('title', 'Blau #2 · Bambu Lab · PLA · Blau · Regal 1 · X1C · AMS 1 · Slot 2 · Rest 300 g');

    await user.click(screen.getByRole('combobox', { name: 'Spule' }));
    const options = within(screen.getByRole('listbox', { name: 'Spule: Treffer' })).getAllByRole('option');
    expect(options.map((option) => option.querySelector('.spool-option-slot')?.textContent ?? null)).toEqual([null, 'X1C · AMS 1 · Slot 2']);
  });

  it('shows a print entered afterwards at the time it ran, the time of entry in the tooltip', async () => {
    const at = new Date(2027, 0, 2, 2, 8).toISOString().replace('.000', '');
    shell({
      events: [
        journalEvent(4, { at, kind: 'used', print_id: 7, printed_at: '2026-11-28T19:45', details: { print_name: 'Halter' } }),
        // A print since deleted has no time of its own any more; other kinds never had one.
        journalEvent(3, { at, kind: 'used', print_id: 6, details: { print_name: 'weg' } }),
        journalEvent(2, { at, kind: 'weighed' }),
      ],
    });
    await showPage();
    await waitFor(() => expect(rows()).toHaveLength(3));
    const when = rows().map((row) => [row.cells[0].textContent, row.cells[0].getAttribute('title')]);
    expect(when).toEqual([
      ['28.11.2026, 19:45', 'Eingetragen: 02.01.2027, 02:08'],
      ['02.01.2027, 02:08', null],
      ['02.01.2027, 02:08', null],
    ]);
  });

  it('exports the journal in the chosen format through the shell\'s save dialog', async () => {
    const bridge = shell({ export_journal: () => ({ file: 'trolvin-protokoll.json', count: 9 }) });
    const user = await showPage();
    await user.selectOptions(screen.getByRole('combobox', { name: 'Exportformat' }), 'json');
    await user.click(screen.getByRole('button', { name: 'Exportieren…' }));
    expect(await screen.findByRole('status')).toHaveTextContent('✅ 9 Zeilen exportiert nach trolvin-protokoll.json');
    expect(bridge.ops('export_journal')).toEqual([{ op: 'export_journal', format: 'json' }]);
  });

  it('says so when there is nothing to show', async () => {
    shell();
    await showPage();
    expect(await screen.findByText('Keine Ereignisse.')).toBeInTheDocument();
  });

  it('filters by kind and by spool, each change asking for the first page again', async () => {
    const bridge = shell({
      get_journal: ({ spool_id, kinds }) => [journalEvent(1, { spool_label: `Spule ${spool_id ?? 'alle'} ${kinds?.join() ?? 'alle'}` })],
    });
    const user = await showPage();
    await screen.findByText('Spule alle alle');
    await user.selectOptions(screen.getByRole('combobox', { name: 'Art' }), 'Gewogen');
    await screen.findByText('Spule alle weighed');
    const spoolField = screen.getByRole('combobox', { name: 'Spule' });
    await user.type(spoolField, 'blau');
    await user.click(within(screen.getByRole('listbox')).getByRole('option', { name: /Blau #2/ }));
    await screen.findByText('Spule 2 weighed');
    await user.selectOptions(screen.getByRole('combobox', { name: 'Art' }), 'Alle Arten');
    await screen.findByText('Spule 2 alle');
    // Emptying the spool field shows all spools again.
    await user.clear(spoolField);
    await screen.findByText('Spule alle alle');
    expect(bridge.invoked('get_journal')).toEqual([
      { limit: JOURNAL_PAGE_SIZE },
      { limit: JOURNAL_PAGE_SIZE, kinds: ['weighed'] },
      { limit: JOURNAL_PAGE_SIZE, spool_id: 2, kinds: ['weighed'] },
      { limit: JOURNAL_PAGE_SIZE, spool_id: 2 },
      { limit: JOURNAL_PAGE_SIZE },
    ]);
  });

  it('offers every kind of event in its filter', async () => {
    shell();
    await showPage();
    const options = within(screen.getByRole('combobox', { name: 'Art' })).getAllByRole('option');
    expect(options.map((option) => [option.value, option.textContent])).toEqual([
      ['', 'Alle Arten'],
      ['created', 'Angelegt'],
      ['edited', 'Geändert'],
      ['weighed', 'Gewogen'],
      ['used', 'Verbraucht'],
      ['corrected', 'Korrigiert'],
      ['stock', 'Bestand'],
      ['moved', 'Umgelagert'],
      ['deleted', 'Gelöscht'],
    ]);
  });

  it('draws only a window of a long journal and fetches older pages before the last event', async () => {
    const page = (from) => Array.from({ length: JOURNAL_PAGE_SIZE }, (_, i) => journalEvent(from - i));
    const bridge = shell({ get_journal: ({ before_id }) => (before_id === undefined ? page(1000) : before_id === 901 ? page(900) : []) });
    const user = await showPage();
    await waitFor(() => expect(rows().length).toBeGreaterThan(0));
    // Without layout the first rows are drawn, the rest stand in as one spacer row.
    expect(rows().length).toBeLessThan(JOURNAL_PAGE_SIZE);
    const spacer = screen.getAllByRole('row', { hidden: true }).at(-1);
    expect(spacer).toHaveAttribute('aria-hidden', 'true');
    await user.click(screen.getByRole('button', { name: 'Ältere Ereignisse laden' }));
    await waitFor(() => expect(bridge.invoked('get_journal')).toHaveLength(2));
    expect(bridge.invoked('get_journal')[1]).toEqual({ limit: JOURNAL_PAGE_SIZE, before_id: 901 });
    await user.click(await screen.findByRole('button', { name: 'Ältere Ereignisse laden' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Ältere Ereignisse laden' })).not.toBeInTheDocument());
    expect(bridge.invoked('get_journal')[2]).toEqual({ limit: JOURNAL_PAGE_SIZE, before_id: 801 });
  });

  it('drops a page that arrives after the filter changed', async () => {
    let answerSlow;
    const bridge = shell({
      get_journal: ({ kinds }) =>
        kinds ? [journalEvent(2, { spool_label: 'neu' })] : new Promise((resolve) => { answerSlow = resolve; }),
    });
    const user = await showPage();
    await user.selectOptions(screen.getByRole('combobox', { name: 'Art' }), 'Gewogen');
    await screen.findByText('neu');
    answerSlow([journalEvent(1, { spool_label: 'alt' })]);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByText('alt')).not.toBeInTheDocument();
    expect(bridge.invoked('get_journal')).toHaveLength(2);
  });

  it('reports a failed load with the error as JSON text', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    shell({
      get_journal: () => {
        throw 'no such table: journal';
      },
    });
    await showPage();
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Fehler beim Laden der Daten: "no such table: journal"'));
  });
});

describe('HistoryPage and the printers', () => {
  const used = (id, fields) => journalEvent(id, { kind: 'used', grams_delta: -5, print_id: id, details: { print_name: `Druck ${id}` }, ...fields });

  it('names the printer that recorded a print beside its event, and none for a print entered by hand', async () => {
    shell({ events: [used(2, { printer_name: 'X1C' }), used(1)] });
    await showPage();
    await waitFor(() => expect(rows()).toHaveLength(2));
    const [recorded, entered] = rows().map((row) => row.cells[2]);
    expect(within(recorded).getByTitle('Vom Drucker erfasst')).toHaveTextContent('X1C');
    expect(recorded).toHaveTextContent('Verbraucht: 5 g für „Druck 2“X1C');
    expect(within(entered).queryByTitle('Vom Drucker erfasst')).toBeNull();
  });

  it('shows the events committed elsewhere at its next look, above the ones loaded, and asks nothing while nothing changed', async () => {
    vi.useFakeTimers();
    let token = 'a';
    let stored = [used(1)];
    const bridge = shell({ get_change_token: () => token, get_journal: () => stored });
    render(<HistoryPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(rows()).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(JOURNAL_REFRESH_MS * 3));
    expect(bridge.invoked('get_journal')).toHaveLength(1);

    token = 'b';
    stored = [used(3, { printer_name: 'X1C' }), used(2, { printer_name: 'X1C' }), ...stored];
    await act(() => vi.advanceTimersByTimeAsync(JOURNAL_REFRESH_MS));
    expect(rows().map((row) => row.cells[2].textContent)).toEqual([
      'Verbraucht: 5 g für „Druck 3“X1C',
      'Verbraucht: 5 g für „Druck 2“X1C',
      'Verbraucht: 5 g für „Druck 1“',
    ]);
    expect(bridge.invoked('get_journal')).toEqual([{ limit: JOURNAL_PAGE_SIZE }, { limit: JOURNAL_PAGE_SIZE }]);
  });

  it('starts anew when more events came than a page holds, and keeps the older pages loaded otherwise', async () => {
    vi.useFakeTimers();
    let token = 'a';
    let newest = 150;
    const pageBefore = (before) => Array.from({ length: JOURNAL_PAGE_SIZE }, (_, i) => used(before - 1 - i)).filter((e) => e.id > 0);
    shell({ get_change_token: () => token, get_journal: ({ before_id }) => pageBefore(before_id ?? newest + 1) });
    render(<HistoryPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    screen.getByRole('button', { name: 'Ältere Ereignisse laden' }).click();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByRole('button', { name: 'Ältere Ereignisse laden' })).toBeNull();

    // Two new events: on top of all 150 loaded.
    token = 'b';
    newest = 152;
    await act(() => vi.advanceTimersByTimeAsync(JOURNAL_REFRESH_MS));
    const shownIds = () => rows().map((row) => row.cells[2].textContent.match(/Druck (\d+)/)[1]);
    expect(shownIds().slice(0, 3)).toEqual(['152', '151', '150']);
    expect(screen.queryByRole('button', { name: 'Ältere Ereignisse laden' })).toBeNull();

    // More than a page: the newest page alone, the older ones on demand.
    token = 'c';
    newest = 400;
    await act(() => vi.advanceTimersByTimeAsync(JOURNAL_REFRESH_MS));
    expect(shownIds()[0]).toEqual('400');
    expect(screen.getByRole('button', { name: 'Ältere Ereignisse laden' })).toBeInTheDocument();
  });
});
