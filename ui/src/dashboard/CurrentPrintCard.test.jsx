import { act, render, screen, within } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import CurrentPrintCard, { CURRENT_PRINT_REFRESH_MS } from './CurrentPrintCard.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { printerRecord, printerState } from '../testing/printerFixtures.js';

function card() {
  return within(screen.getByRole('region', { name: 'Aktueller Druck' }));
}

async function showCard(printers) {
  vi.useFakeTimers();
  const bridge = installFakeBridge({ get_printers: () => printers() });
  const view = render(<CurrentPrintCard />);
  await act(() => vi.advanceTimersByTimeAsync(0));
  return { bridge, view };
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const job = (fields = {}) => ({ name: 'Benchy', progress: 42, remaining_s: 1800, status: 'running', ...fields });

describe('the card "Aktueller Druck"', () => {
  it('is idle without printers, as before printers existed, and says no print runs', async () => {
    await showCard(() => []);
    expect(card().getByText('Leerlauf')).toBeInTheDocument();
    expect(card().getByText('Kein Druck läuft')).toBeInTheDocument();
    expect(card().queryByRole('list')).not.toBeInTheDocument();
  });

  it("shows each printer's job with its progress and time left, and the printers without one", async () => {
    await showCard(() => [
      printerRecord(1, { name: 'X1C', state: printerState({ job: job() }) }),
      printerRecord(2, { name: 'A1', state: printerState({ job: job({ name: 'Halter', progress: 90, remaining_s: 300, status: 'paused' }) }) }),
      printerRecord(3, { name: 'P1S', state: printerState() }),
      printerRecord(4, { name: 'Keller', state: printerState({ link: 'error', message: 'Drucker nicht erreichbar' }) }),
    ]);
    expect(card().queryByText('Leerlauf')).not.toBeInTheDocument();
    expect(card().queryByText('Kein Druck läuft')).not.toBeInTheDocument();
    const bars = card().getAllByRole('progressbar');
    expect(bars.map((bar) => [bar.getAttribute('aria-label'), bar.getAttribute('aria-valuenow')])).toEqual([
      ['Fortschritt von „Benchy“', '42'],
      ['Fortschritt von „Halter“', '90'],
    ]);
    expect(card().getByText('noch 30 min')).toBeInTheDocument();
    expect(card().getByText('noch 5 min')).toBeInTheDocument();
    expect(card().getAllByText('Pausiert')).toHaveLength(1);
    const idle = within(card().getByRole('list', { name: 'Drucker ohne Druck' })).getAllByRole('listitem');
    expect(idle.map((item) => item.textContent)).toEqual(['P1SDrucker bereit', 'KellerDrucker nicht erreichbar']);
  });

  it('follows the job while the dashboard is shown and falls idle when it ends', async () => {
    let state = printerState({ job: job({ progress: 10 }) });
    const { bridge, view } = await showCard(() => [printerRecord(1, { name: 'X1C', state })]);
    expect(card().getByRole('progressbar')).toHaveAttribute('aria-valuenow', '10');

    state = printerState({ job: job({ progress: 75 }) });
    await act(() => vi.advanceTimersByTimeAsync(CURRENT_PRINT_REFRESH_MS));
    expect(card().getByRole('progressbar')).toHaveAttribute('aria-valuenow', '75');

    state = printerState();
    await act(() => vi.advanceTimersByTimeAsync(CURRENT_PRINT_REFRESH_MS));
    expect(card().getByText('Kein Druck läuft')).toBeInTheDocument();
    expect(card().getByText('Drucker bereit')).toBeInTheDocument();

    const asked = bridge.invoked('get_printers').length;
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(CURRENT_PRINT_REFRESH_MS * 3));
    expect(bridge.invoked('get_printers')).toHaveLength(asked);
  });

  it('keeps what it showed when a look fails, and tells only the console', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    let fail = false;
    await showCard(() => {
      if (fail) throw 'database is locked';
      return [printerRecord(1, { name: 'X1C', state: printerState({ job: job() }) })];
    });
    fail = true;
    await act(() => vi.advanceTimersByTimeAsync(CURRENT_PRINT_REFRESH_MS));
    expect(consoleError).toHaveBeenCalledWith('Fehler beim Laden der Drucker:', 'database is locked');
    expect(card().getByRole('progressbar')).toHaveAttribute('aria-valuenow', '42');
  });
});
