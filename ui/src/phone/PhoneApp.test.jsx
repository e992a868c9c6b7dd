import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, test } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { spoolRecord } from '../testing/spoolFixtures.js';
import PhoneApp from './PhoneApp.jsx';

afterEach(() => history.replaceState(null, '', '/'));

describe('the phone view', () => {
  test("a label's URL opens the spool's card, and a weigh-in stores the gross weight", async () => {
    let stored = spoolRecord(7, { name_en: 'PLA #7', location: 'Regal 2', weight_total: 1000, weight_empty: 250, weight_remaining: 800 });
    const bridge = installFakeBridge({
      get_spool: ({ id }) => (id === 7 ? stored : Promise.reject('Spool ID nicht gefunden')),
      weigh_spool: ({ id, gross }) => {
        stored = { ...stored, weight_remaining: gross - stored.weight_empty };
        return stored;
      },
    });
    history.replaceState(null, '', '/s/7');
    render(<PhoneApp />);

    expect(await screen.findByRole('heading', { name: 'PLA #7' })).toBeInTheDocument();
    expect(screen.getByTestId('place')).toHaveTextContent('Regal 2');
    expect(screen.getByRole('meter', { name: 'Füllstand' })).toHaveAttribute('aria-valuenow', '80');

    fireEvent.click(screen.getByRole('button', { name: 'Wiegen' }));
    fireEvent.input(screen.getByLabelText('Gewicht auf der Waage (g)'), { target: { value: '512' } });
    fireEvent.click(screen.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.getByRole('meter', { name: 'Füllstand' })).toHaveAttribute('aria-valuenow', '26'));
    expect(bridge.invoked('weigh_spool')).toEqual([{ id: 7, gross: 512 }]);
  });

  test('"Leer – aussortieren" sets the rest to nothing', async () => {
    let stored = spoolRecord(3, { weight_total: 1000, weight_remaining: 40 });
    const bridge = installFakeBridge({
      get_spool: () => stored,
      set_remaining: ({ grams }) => {
        stored = { ...stored, weight_remaining: grams };
        return stored;
      },
    });
    history.replaceState(null, '', '/s/3');
    render(<PhoneApp />);
    fireEvent.click(await screen.findByRole('button', { name: 'Leer – aussortieren' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Leer – aussortieren' })).toBeDisabled());
    expect(bridge.invoked('set_remaining')).toEqual([{ id: 3, grams: 0 }]);
  });

  test('the list filters, and a scanned label opens its spool', async () => {
    installFakeBridge({
      get_spools: () => [
        spoolRecord(1, { name_en: 'PLA #1', location: 'Keller' }),
        spoolRecord(2, { name_en: 'PETG #2', type: 'PETG', location: 'Regal' }),
      ],
      get_spool: ({ id }) => spoolRecord(id, { name_en: `Spule ${id}` }),
    });
    render(<PhoneApp />);
    await screen.findByText('PLA #1');
    fireEvent.input(screen.getByRole('searchbox', { name: 'Filter' }), { target: { value: 'regal' } });
    expect(screen.queryByText('PLA #1')).not.toBeInTheDocument();
    expect(screen.getByText('PETG #2')).toBeInTheDocument();

    fireEvent.input(screen.getByRole('searchbox', { name: 'Filter' }), { target: { value: 'trolvin:spool:2' } });
    expect(await screen.findByRole('heading', { name: 'Spule 2' })).toBeInTheDocument();
    expect(location.pathname).toBe('/s/2');
  });

  test('a spool that is not there says so', async () => {
    installFakeBridge({ get_spool: () => Promise.reject('Spool ID nicht gefunden') });
    history.replaceState(null, '', '/s/99');
    render(<PhoneApp />);
    expect(await screen.findByRole('alert')).toHaveTextContent('Spool ID nicht gefunden');
  });
});
