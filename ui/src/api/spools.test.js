import { describe, expect, it } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { getSpools } from './spools.js';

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
