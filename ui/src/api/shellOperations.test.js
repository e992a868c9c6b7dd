// The page's shell file operations against the shell's table of them: an op
// the table does not have is refused as "unbekannte Operation", and a row that
// takes a format refuses a message without one, both only when the user
// clicks. Every api function is called with a stand-in transport, so a new
// function is checked without being listed here.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { resetTransport, setTransport } from '../bridge.js';

const SHELL_OPERATIONS = readFileSync(
  join(dirname(fileURLToPath(import.meta.url)), '../../../src/core/bridge/shell_operations.h'),
  'utf8',
);

// Answered by the shell's own code, not by a row of the table.
const ANSWERED_ELSEWHERE = new Set([
  'invoke',
  'message',
  'ask',
  'exists',
  'mkdir',
  'read_text',
  'write_text',
  'print',
  // the window's connection to another PC's inventory
  'connect_inventory',
  'disconnect_inventory',
  'inventory_connection',
  'find_inventories',
]);

// op → whether the row takes the page's format.
function declaredOperations() {
  const start = SHELL_OPERATIONS.indexOf('kShellOperations = {');
  const table = SHELL_OPERATIONS.slice(start, SHELL_OPERATIONS.indexOf('};', start));
  return new Map(
    table
      .split('ShellOperation{')
      .slice(1)
      .map((row) => [/\.op = "(\w+)"/.exec(row)[1], /\.takes_format = true/.test(row)]),
  );
}

const API_MODULES = import.meta.glob(['./*.js', '!./*.test.js'], { eager: true });

// Every message every exported api function sends, each called with a format
// as its first argument; what a function makes of the null answer is no matter here.
async function messagesOfEveryApiFunction() {
  const sent = [];
  setTransport(async (message) => {
    sent.push(message);
    return null;
  });
  for (const module of Object.values(API_MODULES)) {
    for (const fn of Object.values(module)) {
      if (typeof fn !== 'function') continue;
      try {
        await fn('json');
      } catch {
        // a function that needs other arguments sends nothing or fails on the answer
      }
    }
  }
  return sent;
}

afterEach(() => resetTransport());

describe('the shell file operations of the page', () => {
  it('read the table they are checked against', () => {
    const declared = declaredOperations();
    expect(declared.get('export_spools')).toBe(true);
    expect(declared.get('preview_import')).toBe(false);
  });

  it('are the rows of the shell table, each sent by an api function, with the format exactly where the row takes one', async () => {
    const declared = declaredOperations();
    const shellMessages = (await messagesOfEveryApiFunction()).filter((message) => !ANSWERED_ELSEWHERE.has(message.op));
    for (const message of shellMessages) {
      expect(declared.has(message.op), message.op).toBe(true);
      expect(message, message.op).toEqual(declared.get(message.op) ? { op: message.op, format: 'json' } : { op: message.op });
    }
    expect(new Set(shellMessages.map((message) => message.op))).toEqual(new Set(declared.keys()));
  });
});
