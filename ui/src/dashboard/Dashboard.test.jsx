import { render, screen, fireEvent, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import Dashboard from './Dashboard.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';

// The counts as the backend's summary answers them (which records count as
// nearly empty is the backend's rule, tested there).
function summary(spools, nearly_empty) {
  return { spools, nearly_empty, change_token: '1-1' };
}

afterEach(() => vi.restoreAllMocks());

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
    const bridge = installFakeBridge({ get_inventory_summary: () => numbers, get_restock_list: () => [] });
    render(<Dashboard onNavigate={() => {}} spoolsVersion={0} />);
    await waitFor(() => expect(bridge.invoked('get_inventory_summary')).toHaveLength(1));
    await waitFor(() => expect(stockCard()).toHaveTextContent(`Bestand (Spulen)${count}${lowText}`));
  });

  it('reloads when spoolsVersion rises', async () => {
    let numbers = summary(1, 1);
    const bridge = installFakeBridge({ get_inventory_summary: () => numbers, get_restock_list: () => [] });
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
    const bridge = installFakeBridge({ get_inventory_summary: () => summary(2, 1), get_restock_list: () => [] });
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
    installFakeBridge({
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
    installFakeBridge({ get_inventory_summary: () => summary(0, 0), get_restock_list: () => [] });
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
