import { cleanup, render, screen, fireEvent, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import Dashboard from './Dashboard.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';
import FakePlot from '../testing/fakeUplot.js';
import { printRecord } from '../testing/usageFixtures.js';

vi.mock('uplot', () => import('../testing/fakeUplot.js'));

// The dashboard's commands: the inventory's counts, the last print, the usage per week.
function dashboardShell({ prints = [], stats = [], ...handlers } = {}) {
  return installFakeBridge({
    get_inventory_summary: () => summary(0, 0),
    get_restock_list: () => [],
    get_prints: () => prints,
    get_usage_stats: () => stats,
    get_printers: () => [],
    ...handlers,
  });
}

// The counts as the backend's summary answers them (which records count as
// nearly empty is the backend's rule, tested there).
function summary(spools, nearly_empty) {
  return { spools, nearly_empty, change_token: '1-1' };
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  FakePlot.charts.length = 0;
});

function stockCard() {
  return screen.getByRole('button', { name: /Bestand \(Spulen\)/ });
}

describe('Dashboard counts', () => {
  it.each([
    ['an empty inventory', summary(0, 0), '0', 'Davon 0 fast leer'],
    ['three records, two nearly empty', summary(3, 2), '3', 'Davon 2 fast leer'],
    ['one record standing for 3 spools', summary(1, 0), '1', 'Davon 0 fast leer'],
    ['three records, none nearly empty', summary(3, 0), '3', 'Davon 0 fast leer'],
  ])('%s', async (_, numbers, count, lowText) => {
    const bridge = dashboardShell({ get_inventory_summary: () => numbers });
    render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await waitFor(() => expect(bridge.invoked('get_inventory_summary')).toHaveLength(1));
    await waitFor(() => expect(stockCard()).toHaveTextContent(`Bestand (Spulen)${count}${lowText}`));
  });

  it.each([
    // full spools and refills on the shelf, the line under the count
    [41, 'und 41 volle im Lager'],
    [1, 'und 1 volle im Lager'],
    [0, null],
  ])('%i more on the shelf: %j', async (onShelf, line) => {
    dashboardShell({ get_inventory_summary: () => ({ ...summary(6, 2), on_shelf: onShelf }) });
    render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await waitFor(() => expect(stockCard()).toHaveTextContent('Davon 2 fast leer'));
    const shown = stockCard().querySelector('.dashboard-on-shelf');
    if (line === null) expect(shown).toBeNull();
    else expect(shown).toHaveTextContent(line);
    expect(stockCard()).toHaveTextContent(`Bestand (Spulen)6${line ?? ''}Davon 2 fast leer`);
  });

  it('reloads when spoolsVersion rises', async () => {
    let numbers = summary(1, 1);
    const bridge = dashboardShell({ get_inventory_summary: () => numbers });
    const { rerender } = render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await screen.findByText('Davon 1 fast leer');

    numbers = summary(3, 2);
    rerender(<Dashboard onNavigate={() => {}} spoolsVersion={1} />);
    await screen.findByText('Davon 2 fast leer');
    expect(stockCard()).toHaveTextContent('3');
    expect(bridge.invoked('get_inventory_summary')).toEqual([{}, {}]);
    expect(bridge.invoked('get_spools')).toEqual([]);
  });

  it('keeps the shown numbers when a load fails and tells only the console', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const bridge = dashboardShell({ get_inventory_summary: () => summary(2, 1) });
    const { rerender } = render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await screen.findByText('Davon 1 fast leer');

    bridge.on('get_inventory_summary', () => {
      throw 'database is locked';
    });
    rerender(<Dashboard onNavigate={() => {}} spoolsVersion={1} />);
    await waitFor(() => expect(consoleError).toHaveBeenCalledWith('Fehler beim Laden der Dashboard-Daten:', 'database is locked'));
    expect(stockCard()).toHaveTextContent('Bestand (Spulen)2Davon 1 fast leer');
    expect(alert).not.toHaveBeenCalled();
  });

  it('shows 0 when the first load fails', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    dashboardShell({
      get_inventory_summary: () => {
        throw 'Datenbank nicht gefunden';
      },
      get_restock_list: () => [],
    });
    render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await waitFor(() => expect(consoleError).toHaveBeenCalledWith('Fehler beim Laden der Dashboard-Daten:', 'Datenbank nicht gefunden'));
    expect(stockCard()).toHaveTextContent('Bestand (Spulen)0Davon 0 fast leer');
  });
});

describe('Dashboard cards', () => {
  it('leads from the stock card to the material page and nowhere from the others', async () => {
    dashboardShell({ get_inventory_summary: () => summary(0, 0) });
    const onNavigate = vi.fn();
    render(<Dashboard onNavigate={onNavigate} spoolsVersion={0} />);
    await screen.findByText('Davon 0 fast leer');

    fireEvent.click(await screen.findByText('Noch kein Druck erfasst'));
    fireEvent.click(screen.getByText('Letzter Druck'));
    fireEvent.click(await screen.findByText('Kein Verbrauch in den letzten zwölf Wochen'));
    fireEvent.click(screen.getByText('Verbrauch'));
    expect(onNavigate).not.toHaveBeenCalled();

    expect(stockCard()).toHaveAttribute('title', 'Zur Materialverwaltung wechseln');
    fireEvent.click(stockCard());
    expect(onNavigate).toHaveBeenCalledExactlyOnceWith('material');
  });
});

describe('Dashboard last print', () => {
  it('shows the newest print: name, when and grams', async () => {
    const bridge = dashboardShell({ prints: [printRecord(9, { name: 'Benchy', printed_at: '2026-12-15T14:30', grams: 46.5 })] });
    render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    const card = within(screen.getByRole('region', { name: 'Letzter Druck' }));
    expect(await card.findByText('Benchy')).toBeInTheDocument();
    expect(card.getByText('15.12.2026, 14:30')).toBeInTheDocument();
    expect(card.getByText('46,5 g')).toBeInTheDocument();
    expect(bridge.invoked('get_prints')).toEqual([{ limit: 1 }]);
  });

  it('says so when no print is recorded, and keeps the count when the print load fails', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    dashboardShell({ get_inventory_summary: () => summary(1, 1) });
    render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    expect(await screen.findByText('Noch kein Druck erfasst')).toBeInTheDocument();
    cleanup();
    dashboardShell({
      get_inventory_summary: () => summary(1, 1),
      get_prints: () => {
        throw 'kaputt';
      },
    });
    render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await waitFor(() => expect(consoleError).toHaveBeenCalledWith('Fehler beim Laden des letzten Drucks:', 'kaputt'));
    expect(await screen.findByText('Davon 1 fast leer')).toBeInTheDocument();
  });
});

describe('Dashboard usage', () => {
  const today = new Date(2026, 11, 16, 12);
  const stats = [
    { bucket_start: '2026-12-14', material: 'PLA', grams: 34 },
    { bucket_start: '2026-12-14', material: 'PETG', grams: 12.5 },
    { bucket_start: '2026-12-07', material: 'PLA', grams: 100 },
  ];

  async function showUsage(answer = stats) {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(today);
    const bridge = dashboardShell({ stats: answer });
    const view = render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    return { bridge, view };
  }

  it('asks for the grams per week of the last twelve weeks and stacks them by material', async () => {
    const { bridge } = await showUsage();
    await waitFor(() => expect(FakePlot.charts).toHaveLength(1));
    expect(bridge.invoked('get_usage_stats')).toEqual([{ from: '2026-09-28', to: '2026-12-20', bucket: 'week' }]);
    const [chart] = FakePlot.charts;
    // x: the twelve weeks; the series top down: PETG on top of PLA.
    expect(chart.data[0]).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
    expect(chart.options.series.map((series) => series.label)).toEqual(['Woche', 'PETG', 'PLA']);
    expect(chart.data[1].slice(10)).toEqual([100, 46.5]);
    expect(chart.data[2].slice(10)).toEqual([100, 34]);
    expect(chart.data[2].slice(0, 10)).toEqual(new Array(10).fill(0));
    expect(screen.getByTestId('usage-chart')).toContainElement(chart.element);
  });

  it('shows on hover the grams of each material in that week, not the top of its stack', async () => {
    await showUsage();
    await waitFor(() => expect(FakePlot.charts).toHaveLength(1));
    const { series } = FakePlot.charts[0].options;
    const hover = (week) => series.map((one, index) => one.value(null, FakePlot.charts[0].data[index][week], index, week));
    expect(hover(11)).toEqual(['ab 14.12.', '12,5 g', '34 g']);
    expect(hover(10)).toEqual(['ab 07.12.', '0 g', '100 g']);
    // The cursor off the chart.
    expect(series.map((one, index) => one.value(null, null, index, null))).toEqual(['–', '–', '–']);
    expect(FakePlot.charts[0].options.legend).toEqual({ live: true });
  });

  it('lists the same figures as a table for screen readers', async () => {
    await showUsage();
    const table = await screen.findByRole('table', { name: 'Verbrauch je Woche und Material' });
    const rows = within(table).getAllByRole('row');
    expect(rows).toHaveLength(13);
    expect([...rows[0].cells].map((cell) => cell.textContent)).toEqual(['Woche ab', 'PLA', 'PETG']);
    expect([...rows[12].cells].map((cell) => cell.textContent)).toEqual(['14.12.', '34 g', '12,5 g']);
  });

  it('shows a plain empty state and draws no chart when nothing was used', async () => {
    await showUsage([{ bucket_start: '2026-12-14', material: 'PLA', grams: 0 }]);
    expect(await screen.findByText('Kein Verbrauch in den letzten zwölf Wochen')).toBeInTheDocument();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(FakePlot.charts).toEqual([]);
    expect(screen.queryByTestId('usage-chart')).not.toBeInTheDocument();
  });

  it('removes the chart with the page', async () => {
    const { view } = await showUsage();
    await waitFor(() => expect(FakePlot.charts).toHaveLength(1));
    expect(FakePlot.charts[0].destroyed).toBe(false);
    view.unmount();
    expect(FakePlot.charts[0].destroyed).toBe(true);
  });
});
