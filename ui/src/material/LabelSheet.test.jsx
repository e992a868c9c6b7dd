import { render, screen, waitFor, within } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import LabelSheet from './LabelSheet.jsx';
import { OtherInventory } from '../common/otherInventory.js';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { spoolRecord as spool } from '../testing/spoolFixtures.js';

describe('LabelSheet on another PC\'s inventory', () => {
  // That PC answers this window only while it shares, and it does not tell
  // another device its sharing state: the codes carry the address connected to.
  it.each([
    [{ host: 'werkstatt-pc', port: 8442 }, 'https://werkstatt-pc:8442/s/4'],
    [{ host: 'fd00::5', port: 9443 }, 'https://[fd00::5]:9443/s/4'],
  ])('connected to %j, a label carries %s', async (connection, text) => {
    const bridge = installFakeBridge();
    render(
      <OtherInventory.Provider value={{ connection, changed: () => {} }}>
        <LabelSheet spools={[spool(4, { name_en: 'vier' })]} onClose={() => {}} />
      </OtherInventory.Provider>,
    );
    const sheet = screen.getByRole('dialog', { name: 'Etiketten drucken' });
    await waitFor(() => expect(within(sheet).getByRole('img').getAttribute('aria-label')).toBe(text));
    expect(bridge.invoked('get_network_sharing')).toEqual([]);
  });
});
