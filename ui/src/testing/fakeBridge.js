// A stand-in for the shell at the transport edge. Commands and operations are
// answered only by the handlers a test gives; anything else is rejected and
// recorded, and the test fails after it ends.
import { afterEach } from 'vitest';
import { setTransport } from '../bridge.js';

let active = null;

afterEach(() => {
  const unexpected = active?.unexpected ?? [];
  active = null;
  if (unexpected.length > 0) {
    throw new Error(`Unexpected bridge calls: ${unexpected.map((m) => JSON.stringify(m)).join(', ')}`);
  }
});

// handlers: command name (for invoke) or op name (message, ask, exists, mkdir,
// read_text, write_text) → function(args or message) returning the answer;
// a thrown value or rejected promise becomes the shell's error.
// Counted across tests: the page keeps a list between views, and one test's
// token must never match another's.
let changes = 0;

export function installFakeBridge(handlers = {}) {
  const fake = {
    // Unless a test says otherwise, the data has changed at every look, so the
    // page loads afresh each time as a test expects; and no place is used yet,
    // which every opening of the spool editor asks; and the window works on
    // its own inventory.
    handlers: {
      get_change_token: () => `change-${++changes}`,
      get_locations: () => [],
      inventory_connection: () => null,
      ...handlers,
    },
    calls: [],
    unexpected: [],
    on(name, handler) {
      fake.handlers[name] = handler;
      return fake;
    },
    invoked(command) {
      return fake.calls.filter((m) => m.op === 'invoke' && m.command === command).map((m) => m.args);
    },
    ops(op) {
      return fake.calls.filter((m) => m.op === op);
    },
  };
  setTransport(async (message) => {
    fake.calls.push(message);
    const name = message.op === 'invoke' ? message.command : message.op;
    const handler = fake.handlers[name];
    if (!handler) {
      fake.unexpected.push(message);
      throw new Error(`no fake answer for ${name}`);
    }
    try {
      return await handler(message.op === 'invoke' ? message.args : message);
    } catch (error) {
      // The real shell rejects with an Error carrying the text.
      throw error instanceof Error ? error : new Error(String(error));
    }
  });
  active = fake;
  return fake;
}

// A promise a test settles by hand, to look at a view while a call is running.
export function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// The page's own files as the shell keeps them: `files` maps a path to its
// text, and the handlers read and write it.
export function fakePageFiles(files) {
  return {
    exists: ({ path }) => path in files,
    mkdir: () => null,
    read_text: ({ path }) => files[path],
    write_text: ({ path, contents }) => {
      files[path] = contents;
      return null;
    },
  };
}
