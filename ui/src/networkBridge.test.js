import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { networkTransport, servedOverNetwork, setTransport, resetTransport, invoke, message, takePairingLink } from './bridge.js';

const TOKEN = 'ab'.repeat(32);

describe('bridge over the network', () => {
  let fetchMock;
  beforeEach(() => {
    fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
    localStorage.clear();
    setTransport(networkTransport);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    resetTransport();
    history.replaceState(null, '', '/');
  });

  function answer(status, body) {
    fetchMock.mockResolvedValueOnce({ ok: status >= 200 && status < 300, status, json: async () => body });
  }

  test('a command goes to its URL with the arguments as the body and the device token', async () => {
    localStorage.setItem('trolvin.deviceToken', TOKEN);
    answer(200, { id: 3, weight_remaining: 262 });
    await expect(invoke('weigh_spool', { id: 3, gross: 512 })).resolves.toEqual({ id: 3, weight_remaining: 262 });
    const [url, request] = fetchMock.mock.calls[0];
    expect(url).toBe('/api/v1/call/weigh_spool');
    expect(request.method).toBe('POST');
    expect(request.headers.Authorization).toBe(`Bearer ${TOKEN}`);
    expect(JSON.parse(request.body)).toEqual({ id: 3, gross: 512 });
  });

  test.each([
    [422, { error: 'Spool ID nicht gefunden' }, 'Spool ID nicht gefunden'],
    [401, { error: 'Gerätetoken ungültig' }, 'Gerätetoken ungültig'],
    [403, { error: 'Dieses Gerät darf nur lesen' }, 'Dieses Gerät darf nur lesen'],
    [502, null, 'HTTP 502'],
  ])('an answer %i reaches the views as its error text', async (status, body, text) => {
    localStorage.setItem('trolvin.deviceToken', TOKEN);
    answer(status, body);
    await expect(invoke('get_spool', { id: 9 })).rejects.toBe(text);
  });

  test('without a token or for a shell operation nothing is sent', async () => {
    await expect(invoke('get_spools')).rejects.toMatch('nicht gekoppelt');
    localStorage.setItem('trolvin.deviceToken', TOKEN);
    await expect(message('Hallo')).rejects.toBe('Das geht nur am PC mit dem Inventar.');
    expect(fetchMock).not.toHaveBeenCalled();
  });

  test('the pairing link leaves its token on the device and not in the address', () => {
    history.replaceState(null, '', `/#token=${TOKEN}&fingerprint=SHA256:AB:CD`);
    expect(takePairingLink()).toBe(true);
    expect(localStorage.getItem('trolvin.deviceToken')).toBe(TOKEN);
    expect(location.hash).toBe('');
    expect(location.href).not.toContain(TOKEN);

    history.replaceState(null, '', '/#token=short');
    expect(takePairingLink()).toBe(false);
    expect(localStorage.getItem('trolvin.deviceToken')).toBe(TOKEN);
  });

  test('the window itself never uses the network', () => {
    // jsdom's page is no https page, and the window has its message handler.
    expect(servedOverNetwork()).toBe(false);
    window.webkit = { messageHandlers: { bridge: {} } };
    expect(servedOverNetwork()).toBe(false);
    delete window.webkit;
  });
});
