import { fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { getSpools } from '../api/spools.js';
import { installFakeBridge } from '../testing/fakeBridge.js';
import InventoryBanner from './InventoryBanner.jsx';

const LOST = 'Keine Verbindung zu werkstatt-pc: keine Antwort in 15 Sekunden.';

// The shell's rejection of a call that reached nobody.
function unreachable() {
  throw new Error(JSON.stringify({ unreachable: LOST }));
}

describe('the strip of another PC’s inventory', () => {
  it('says where the window works, turns into a lost connection with a retry, and retries', async () => {
    let reachable = false;
    const bridge = installFakeBridge({
      get_spools: unreachable,
      get_change_token: () => {
        if (!reachable) unreachable();
        return 'c';
      },
    });
    const onChanged = vi.fn();
    render(<InventoryBanner connection={{ host: 'werkstatt-pc', port: 8442 }} onChanged={onChanged} />);
    expect(screen.getByRole('status').textContent).toContain('Inventar auf werkstatt-pc');
    expect(screen.queryByRole('button', { name: 'Erneut versuchen' })).toBeNull();

    // Any view's call that reaches nobody.
    await expect(getSpools()).rejects.toBe(LOST);
    expect((await screen.findByRole('status')).textContent).toContain(`Verbindung verloren: ${LOST}`);

    const asked = bridge.invoked('get_change_token').length;
    fireEvent.click(screen.getByRole('button', { name: 'Erneut versuchen' }));
    await waitFor(() => expect(bridge.invoked('get_change_token')).toHaveLength(asked + 1));
    expect(screen.getByRole('status').textContent).toContain('Verbindung verloren');
    expect(onChanged).not.toHaveBeenCalled();

    reachable = true;
    fireEvent.click(screen.getByRole('button', { name: 'Erneut versuchen' }));
    await waitFor(() => expect(onChanged).toHaveBeenCalledTimes(1));
    expect(screen.getByRole('status').textContent).toContain('Inventar auf werkstatt-pc');
  });

  it('goes back to this PC’s own inventory with "Trennen"', async () => {
    const bridge = installFakeBridge({ disconnect_inventory: () => null });
    const onChanged = vi.fn();
    render(<InventoryBanner connection={{ host: 'werkstatt-pc', port: 8442 }} onChanged={onChanged} />);
    fireEvent.click(screen.getByRole('button', { name: 'Trennen' }));
    await waitFor(() => expect(onChanged).toHaveBeenCalledTimes(1));
    expect(bridge.ops('disconnect_inventory')).toHaveLength(1);
  });
});
