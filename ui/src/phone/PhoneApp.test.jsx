import { fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { printerRecord, slotRecord } from '../testing/printerFixtures.js';
import { spoolRecord } from '../testing/spoolFixtures.js';
import { offeredPlace } from './LoadIntoPrinterDialog.jsx';
import PhoneApp from './PhoneApp.jsx';

// The card asks for the printers too; a test without any has none.
function phoneBridge(handlers) {
  return installFakeBridge({ get_printers: () => [], ...handlers });
}

afterEach(() => {
  history.replaceState(null, '', '/');
  vi.restoreAllMocks();
});

describe('the phone view', () => {
  test("a label's URL opens the spool's card, and a weigh-in stores the gross weight", async () => {
    let stored = spoolRecord(7, { name_en: 'PLA #7', location: 'Regal 2', weight_total: 1000, weight_empty: 250, weight_remaining: 800 });
    const bridge = phoneBridge({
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
    const bridge = phoneBridge({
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
    phoneBridge({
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

  test('once printers exist, the card names its slot, and "In Drucker laden" puts the spool into the chosen one', async () => {
    const spool = spoolRecord(7, { name_en: 'PLA #7' });
    let printers = [
      printerRecord(1, { name: 'X1C', slots: [slotRecord(0, { spool_id: 3 }), slotRecord(1), slotRecord(254)] }),
      printerRecord(2, { name: 'Voron', kind: 'moonraker', slots: [{ slot: 0, label: 'T0', spool_id: null, reported: null }] }),
    ];
    const bridge = phoneBridge({
      get_spool: () => spool,
      get_printers: () => printers,
      // As the store does: the spool leaves any slot it was in.
      set_slot_spool: ({ printer_id, slot, spool_id }) => {
        const holds = (printer, s) => printer.id === printer_id && s.slot === slot;
        printers = printers.map((printer) => ({
          ...printer,
          slots: printer.slots.map((s) => (holds(printer, s) ? { ...s, spool_id } : s.spool_id === spool_id ? { ...s, spool_id: null } : s)),
        }));
        return printers.find((printer) => printer.id === printer_id);
      },
    });
    history.replaceState(null, '', '/s/7');
    render(<PhoneApp />);
    expect(await screen.findByTestId('slot')).toHaveTextContent('—');

    fireEvent.click(screen.getByRole('button', { name: 'In Drucker laden' }));
    const printer = screen.getByLabelText('Drucker');
    const slot = screen.getByLabelText('Slot');
    expect(printer).toHaveValue('1');
    // The first empty slot is offered; one holding another spool says so.
    expect(slot).toHaveValue('1');
    expect([...slot.options].map((option) => option.textContent)).toEqual(['AMS 1 · Slot 1 (belegt)', 'AMS 1 · Slot 2', 'Extern']);
    fireEvent.change(slot, { target: { value: '254' } });
    fireEvent.click(screen.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.getByTestId('slot')).toHaveTextContent('X1C · Extern'));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    // Another printer: its own slots, the first empty one offered.
    fireEvent.click(screen.getByRole('button', { name: 'In Drucker laden' }));
    expect(screen.getByLabelText('Slot')).toHaveValue('254');
    fireEvent.change(screen.getByLabelText('Drucker'), { target: { value: '2' } });
    expect([...screen.getByLabelText('Slot').options].map((option) => option.textContent)).toEqual(['T0']);
    fireEvent.click(screen.getByRole('button', { name: 'Speichern' }));
    await waitFor(() => expect(screen.getByTestId('slot')).toHaveTextContent('Voron · T0'));
    expect(bridge.invoked('set_slot_spool')).toEqual([
      { printer_id: 1, slot: 254, spool_id: 7 },
      { printer_id: 2, slot: 0, spool_id: 7 },
    ]);
  });

  test('without printers the card offers no slot; a refused load stays in the dialog', async () => {
    phoneBridge({ get_spool: () => spoolRecord(7) });
    history.replaceState(null, '', '/s/7');
    const { unmount } = render(<PhoneApp />);
    await screen.findByRole('button', { name: 'Wiegen' });
    expect(screen.queryByRole('button', { name: 'In Drucker laden' })).not.toBeInTheDocument();
    expect(screen.queryByTestId('slot')).not.toBeInTheDocument();
    unmount();

    vi.spyOn(console, 'error').mockImplementation(() => {});
    phoneBridge({
      get_spool: () => spoolRecord(7),
      get_printers: () => [printerRecord(1, { slots: [slotRecord(0)] })],
      set_slot_spool: () => Promise.reject('Dieses Gerät darf nur lesen'),
    });
    render(<PhoneApp />);
    fireEvent.click(await screen.findByRole('button', { name: 'In Drucker laden' }));
    fireEvent.click(screen.getByRole('button', { name: 'Speichern' }));
    expect(await within(screen.getByRole('dialog')).findByRole('alert')).toHaveTextContent('Dieses Gerät darf nur lesen');
  });

  test.each([
    ['where it is loaded now', [printerRecord(1, { slots: [slotRecord(0), slotRecord(2, { spool_id: 7 })] })], { printerId: 1, slot: 2 }],
    [
      "the first empty slot, on another printer when the first is full",
      [printerRecord(1, { slots: [slotRecord(0, { spool_id: 3 })] }), printerRecord(2, { slots: [slotRecord(0, { spool_id: 4 }), slotRecord(1)] })],
      { printerId: 2, slot: 1 },
    ],
    ['the first slot when every one is full', [printerRecord(1, { slots: [slotRecord(3, { spool_id: 3 }), slotRecord(254, { spool_id: 4 })] })], { printerId: 1, slot: 3 }],
    ['a printer without slots passed over', [printerRecord(1, { slots: [] }), printerRecord(2, { slots: [slotRecord(254, { spool_id: 5 })] })], { printerId: 2, slot: 254 }],
    ['nothing without slots', [printerRecord(1, { slots: [] })], { printerId: null, slot: null }],
  ])('"In Drucker laden" first offers %s', (_, printers, place) => {
    expect(offeredPlace(printers, 7)).toEqual(place);
  });

  test('a spool that is not there says so', async () => {
    phoneBridge({ get_spool: () => Promise.reject('Spool ID nicht gefunden') });
    history.replaceState(null, '', '/s/99');
    render(<PhoneApp />);
    expect(await screen.findByRole('alert')).toHaveTextContent('Spool ID nicht gefunden');
  });
});
