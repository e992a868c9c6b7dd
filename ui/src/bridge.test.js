import { afterEach, describe, expect, test, vi } from 'vitest';
import { invoke, ask, onUnreachable, readTextFile } from './bridge.js';

// The real transport: window.webkit.messageHandlers.bridge answers with the
// JSON text of the result, or rejects with an Error.
function installHandler(postMessage) {
  window.webkit = { messageHandlers: { bridge: { postMessage } } };
}

afterEach(() => {
  delete window.webkit;
});

describe('bridge over the web view', () => {
  test('results arrive as JSON text and reach the views as values', async () => {
    const postMessage = vi.fn()
      .mockResolvedValueOnce('[{"id":1,"manufacturer":"Acme","colors":["#FFFFFF"]}]')
      .mockResolvedValueOnce('false')
      .mockResolvedValueOnce('"{\\n  \\"a\\": 1\\n}"');
    installHandler(postMessage);

    await expect(invoke('get_spools')).resolves.toEqual([{ id: 1, manufacturer: 'Acme', colors: ['#FFFFFF'] }]);
    await expect(ask('Wirklich?')).resolves.toBe(false);
    await expect(readTextFile('settings.json')).resolves.toBe('{\n  "a": 1\n}');
    expect(postMessage).toHaveBeenNthCalledWith(1, { op: 'invoke', command: 'get_spools', args: {} });
  });

  test('a refusal reaches the views as its plain text', async () => {
    installHandler(vi.fn().mockRejectedValue(new Error('command `x` not found')));
    await expect(invoke('x')).rejects.toBe('command `x` not found');
  });

  test('a refusal arrives as JSON text, so that a text holding a NUL reaches the views whole', async () => {
    const postMessage = vi.fn()
      .mockRejectedValueOnce(new Error(JSON.stringify('Zugriff verweigert: „a\u0000b“')))
      .mockRejectedValueOnce(new Error(JSON.stringify('"zitiert"')));
    installHandler(postMessage);
    await expect(invoke('x')).rejects.toBe('Zugriff verweigert: „a\u0000b“');
    await expect(invoke('x')).rejects.toBe('"zitiert"');
  });

  test('a call that reached no other PC is told to the listeners and reaches the views as its text', async () => {
    const postMessage = vi.fn()
      .mockRejectedValueOnce(new Error(JSON.stringify({ unreachable: 'Keine Verbindung zu werkstatt-pc: abgelehnt' })))
      .mockRejectedValueOnce(new Error(JSON.stringify('Nur am PC, dem das Inventar gehört.')));
    installHandler(postMessage);
    const heard = [];
    const stop = onUnreachable((text) => heard.push(text));
    await expect(invoke('get_spools')).rejects.toBe('Keine Verbindung zu werkstatt-pc: abgelehnt');
    await expect(invoke('list_backups')).rejects.toBe('Nur am PC, dem das Inventar gehört.');
    stop();
    expect(heard).toEqual(['Keine Verbindung zu werkstatt-pc: abgelehnt']);
  });

  test('without the web view the call fails with a text of its own', async () => {
    await expect(invoke('get_spools')).rejects.toBe('Die Verbindung zum Programm fehlt.');
  });
});
