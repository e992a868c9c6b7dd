import { describe, expect, it } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { getInventory, getSpools } from './spools.js';

describe('the spool list kept between views', () => {
  it('is loaded again only when the change token moves', async () => {
    let token = 'kept-1';
    let list = [{ id: 1 }];
    const bridge = installFakeBridge({ get_change_token: () => token, get_spools: () => list });

    const first = await getSpools();
    expect(await getSpools()).toBe(first);
    expect(bridge.invoked('get_spools')).toHaveLength(1);

    token = 'kept-2';
    list = [{ id: 1 }, { id: 2 }];
    expect(await getSpools()).toEqual([{ id: 1 }, { id: 2 }]);
    expect(bridge.invoked('get_spools')).toHaveLength(2);
    expect(bridge.invoked('get_change_token')).toHaveLength(3);
  });

  it('keeps nothing from a load that failed', async () => {
    let fail = true;
    const bridge = installFakeBridge({
      get_change_token: () => 'failed-1',
      get_spools: () => {
        if (fail) throw 'database is locked';
        return [{ id: 7 }];
      },
    });
    await expect(getSpools()).rejects.toThrow('database is locked');
    fail = false;
    expect(await getSpools()).toEqual([{ id: 7 }]);
    expect(bridge.invoked('get_spools')).toHaveLength(2);
  });
});

// The material page's show: the summary's token decides, and nothing else is
// asked when the kept list is still the data.
describe('the inventory of one show', () => {
  it('asks the summary alone while its token stays, and the list when it moves', async () => {
    let summary = { spools: 1, nearly_empty: 0, change_token: 'show-1' };
    let list = [{ id: 1 }];
    const bridge = installFakeBridge({ get_inventory_summary: () => summary, get_spools: () => list });

    const first = await getInventory(10);
    expect(first).toEqual({ summary, spools: [{ id: 1 }] });
    expect(await getInventory(10)).toEqual({ summary, spools: first.spools });
    expect(bridge.invoked('get_inventory_summary')).toHaveLength(2);
    expect(bridge.invoked('get_spools')).toHaveLength(1);

    summary = { spools: 2, nearly_empty: 0, change_token: 'show-2' };
    list = [{ id: 1 }, { id: 2 }];
    expect((await getInventory(10)).spools).toEqual(list);
    expect(bridge.invoked('get_spools')).toHaveLength(2);
    expect(bridge.invoked('get_change_token')).toEqual([]);
  });

  it('loads no list above the limit, and the kept list serves the next short look only by its token', async () => {
    let summary = { spools: 11, nearly_empty: 0, change_token: 'long-1' };
    const bridge = installFakeBridge({ get_inventory_summary: () => summary, get_spools: () => [{ id: 3 }] });
    expect(await getInventory(10)).toEqual({ summary, spools: null });
    expect(bridge.invoked('get_spools')).toEqual([]);
    summary = { spools: 1, nearly_empty: 0, change_token: 'long-2' };
    expect((await getInventory(10)).spools).toEqual([{ id: 3 }]);
    expect(bridge.invoked('get_spools')).toHaveLength(1);
  });
});
