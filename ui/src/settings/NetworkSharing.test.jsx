import { render, screen, waitFor, within } from '@testing-library/preact';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import NetworkSharing from './NetworkSharing.jsx';
import { installFakeBridge } from '../testing/fakeBridge.js';
import { accessLabel, deviceTime } from './networkSharing.js';
import { germanLocalTime } from '../common/dates.js';

const ADDRESS = 'https://werkstatt:8442';
const FINGERPRINT = 'SHA256:B7:BE:01';

// A shell that keeps the switch and the devices as the backend would.
function sharingShell({ enabled = false, startError = null } = {}) {
  const state = { enabled, devices: [], next: 1 };
  const answer = () => ({ enabled: state.enabled, address: ADDRESS, fingerprint: state.enabled ? FINGERPRINT : null });
  const bridge = installFakeBridge({
    get_network_sharing: answer,
    set_network_sharing: ({ enabled: on }) => {
      if (on && startError) throw startError;
      state.enabled = on;
      return answer();
    },
    get_device_tokens: () => state.devices.map((d) => ({ ...d })),
    create_device_token: ({ name, access }) => {
      const id = state.next++;
      state.devices.push({ id, name, access, created_at: '2027-01-02 04:00:00', last_used_at: null });
      return { id, name, access, token: `t${id}`, pair_url: `${ADDRESS}/#token=t${id}&fingerprint=${FINGERPRINT}` };
    },
    revoke_device_token: ({ id }) => {
      state.devices = state.devices.filter((d) => d.id !== id);
      return null;
    },
  });
  return { bridge, state };
}

function sharingSwitch() {
  return screen.getByRole('checkbox', { name: 'Im Netzwerk freigeben' });
}

async function shown() {
  const user = userEvent.setup();
  render(<NetworkSharing />);
  await waitFor(() => expect(sharingSwitch()).toBeEnabled());
  return user;
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('NetworkSharing', () => {
  it('switched on shows the address and fingerprint; switched off hides them', async () => {
    const { bridge } = sharingShell();
    const user = await shown();
    expect(sharingSwitch()).not.toBeChecked();
    expect(screen.queryByText(FINGERPRINT)).not.toBeInTheDocument();

    await user.click(sharingSwitch());
    expect(await screen.findByText(FINGERPRINT)).toBeInTheDocument();
    expect(screen.getByText(ADDRESS)).toBeInTheDocument();
    expect(sharingSwitch()).toBeChecked();

    await user.click(sharingSwitch());
    await waitFor(() => expect(screen.queryByText(FINGERPRINT)).not.toBeInTheDocument());
    expect(bridge.invoked('set_network_sharing')).toEqual([{ enabled: true }, { enabled: false }]);
  });

  it('a server that cannot start leaves the switch off and says why', async () => {
    sharingShell({ startError: 'Port 8442 ist belegt' });
    const user = await shown();
    await user.click(sharingSwitch());
    expect(await screen.findByRole('status')).toHaveTextContent('❌ Fehler: Port 8442 ist belegt');
    expect(sharingSwitch()).not.toBeChecked();
    expect(screen.queryByText(FINGERPRINT)).not.toBeInTheDocument();
  });

  it.each([
    ['Lesen und ändern', 'write'],
    ['Nur lesen', 'read'],
  ])('pairing with "%s" asks for a %s token, shows its link as a QR code and lists the device', async (label, access) => {
    const { bridge } = sharingShell({ enabled: true });
    const user = await shown();
    expect(screen.getByRole('button', { name: 'Gerät koppeln' })).toBeDisabled();
    await user.type(screen.getByRole('textbox', { name: 'Gerätename' }), '  Handy  ');
    await user.selectOptions(screen.getByRole('combobox', { name: 'Zugriff' }), label);
    await user.click(screen.getByRole('button', { name: 'Gerät koppeln' }));

    expect(await screen.findByRole('img', { name: 'Kopplungslink für Handy' })).toBeInTheDocument();
    expect(bridge.invoked('create_device_token')).toEqual([{ name: 'Handy', access }]);
    const row = (await screen.findByText('Handy', { selector: 'td' })).closest('tr');
    expect(within(row).getByText(label)).toBeInTheDocument();
    expect(within(row).getByText('nie')).toBeInTheDocument();
    // The token is in the QR code only, never written out on the page.
    expect(document.body.textContent).not.toContain('t1');
  });

  it('"Entfernen" revokes that device and takes it and its code off the page', async () => {
    const { bridge, state } = sharingShell({ enabled: true });
    const user = await shown();
    for (const name of ['Handy', 'Laptop']) {
      await user.type(screen.getByRole('textbox', { name: 'Gerätename' }), name);
      await user.click(screen.getByRole('button', { name: 'Gerät koppeln' }));
      await screen.findByText(name, { selector: 'td' });
    }
    const laptop = screen.getByText('Laptop', { selector: 'td' }).closest('tr');
    await user.click(within(laptop).getByRole('button', { name: 'Entfernen' }));

    await waitFor(() => expect(screen.queryByText('Laptop', { selector: 'td' })).not.toBeInTheDocument());
    expect(screen.getByText('Handy', { selector: 'td' })).toBeInTheDocument();
    expect(screen.queryByRole('img', { name: 'Kopplungslink für Laptop' })).not.toBeInTheDocument();
    expect(bridge.invoked('revoke_device_token')).toEqual([{ id: 2 }]);
    expect(state.devices.map((d) => d.name)).toEqual(['Handy']);
  });
});

describe('device words', () => {
  it.each([
    ['write', 'Lesen und ändern'],
    ['read', 'Nur lesen'],
    ['admin', 'admin'],
  ])('access %s reads "%s"', (access, text) => {
    expect(accessLabel(access)).toBe(text);
  });

  it('the database keeps UTC without a zone: shown as that instant in local time; a device never seen "nie"', () => {
    expect(deviceTime('2027-01-02 04:05:00')).toBe(germanLocalTime('2027-01-02T04:05:00Z'));
    expect(deviceTime('2027-01-02 04:05:00')).toMatch(/^0[123]\.01\.2027, \d\d:\d5$/);
    expect(deviceTime(null)).toBe('nie');
  });
});
