import { render, screen, fireEvent, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import Dashboard from './Dashboard.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';

function spool(weight_remaining, extra = {}) {
  return { id: 1, manufacturer: 'Bambu Lab', type: 'PLA', weight_total: 1000, weight_remaining, in_stock_spools: 1, in_stock_refills: 0, ...extra };
}

afterEach(() => vi.restoreAllMocks());

function stockCard() {
  return screen.getByRole('button', { name: /Bestand \(Spulen\)/ });
}

describe('Dashboard counts', () => {
  it.each([
    ['an empty inventory', [], '0', 'Davon 0 fast leer'],
    ['49.9 g, 50 g and 0 g', [spool(49.9), spool(50), spool(0)], '3', 'Davon 2 fast leer'],
    ['a record standing for 3 spools', [spool(800, { in_stock_spools: 3 })], '1', 'Davon 0 fast leer'],
    ['full and nearly full spools', [spool(1000), spool(50.01), spool(999)], '3', 'Davon 0 fast leer'],
  ])('%s', async (_, spools, count, lowText) => {
    installFakeBridge({ get_spools: () => spools, get_restock_list: () => [] });
    render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await screen.findByText(lowText);
    expect(stockCard()).toHaveTextContent(`Bestand (Spulen)${count}${lowText}`);
  });

  it('reloads when spoolsVersion rises', async () => {
    let spools = [spool(10)];
    const bridge = installFakeBridge({ get_spools: () => spools, get_restock_list: () => [] });
    const { rerender } = render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await screen.findByText('Davon 1 fast leer');

    spools = [spool(10), spool(20), spool(500)];
    rerender(<Dashboard onNavigate={() => {}} spoolsVersion={1} />);
    await screen.findByText('Davon 2 fast leer');
    expect(stockCard()).toHaveTextContent('3');
    expect(bridge.invoked('get_spools')).toEqual([{}, {}]);
  });

  it('keeps the shown numbers when a load fails and tells only the console', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const bridge = installFakeBridge({ get_spools: () => [spool(5), spool(700)], get_restock_list: () => [] });
    const { rerender } = render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await screen.findByText('Davon 1 fast leer');

    bridge.on('get_spools', () => {
      throw 'database is locked';
    });
    rerender(<Dashboard onNavigate={() => {}} spoolsVersion={1} />);
    await waitFor(() => expect(consoleError).toHaveBeenCalledWith('Fehler beim Laden der Dashboard-Daten:', 'database is locked'));
    expect(stockCard()).toHaveTextContent('Bestand (Spulen)2Davon 1 fast leer');
    expect(alert).not.toHaveBeenCalled();
  });

  it('shows 0 when the first load fails', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    installFakeBridge({
      get_spools: () => {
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
    installFakeBridge({ get_spools: () => [], get_restock_list: () => [] });
    const onNavigate = vi.fn();
    render(<Dashboard onNavigate={onNavigate} spoolsVersion={0} />);
    await screen.findByText('Davon 0 fast leer');

    fireEvent.click(screen.getByText('Leerlauf'));
    fireEvent.click(screen.getByText('Drucker bereit'));
    fireEvent.click(screen.getByText('Keine Daten'));
    fireEvent.click(screen.getByText('Statistik (Demo)'));
    expect(onNavigate).not.toHaveBeenCalled();

    expect(stockCard()).toHaveAttribute('title', 'Zur Materialverwaltung wechseln');
    fireEvent.click(stockCard());
    expect(onNavigate).toHaveBeenCalledExactlyOnceWith('material');
  });
});
