// The one place where the page talks to the shell. Views call these functions;
// tests replace the transport with a fake at this edge.

const BASE_DIRECTORY = 'AppLocalData';

// The shell answers with the JSON text of the result: a long list crosses to
// the page far faster as one string than as a value.
async function webkitTransport(message) {
  const handler = globalThis.window?.webkit?.messageHandlers?.bridge;
  if (!handler) throw 'Die Verbindung zum Programm fehlt.';
  return JSON.parse(await handler.postMessage(message));
}

// Served to another device over HTTPS, the page calls the commands over the
// network with the device's token; only commands cross, since the shell's
// operations (dialogs, files) belong to the PC that owns the inventory.
const TOKEN_KEY = 'trolvin.deviceToken';
const PAIRING_LINK = /(?:^#|&)token=([0-9a-f]{64})(?:&|$)/;

export function servedOverNetwork() {
  return !globalThis.window?.webkit?.messageHandlers?.bridge && globalThis.location?.protocol === 'https:';
}

// The pairing link carries the token in its fragment: kept on this device,
// then taken out of the address bar and the history.
export function takePairingLink() {
  const match = PAIRING_LINK.exec(globalThis.location.hash);
  if (!match) return false;
  globalThis.localStorage.setItem(TOKEN_KEY, match[1]);
  globalThis.history.replaceState(null, '', globalThis.location.pathname + globalThis.location.search);
  return true;
}

export async function networkTransport(message) {
  if (message.op !== 'invoke') throw 'Das geht nur am PC mit dem Inventar.';
  const token = globalThis.localStorage.getItem(TOKEN_KEY);
  if (!token) throw 'Dieses Gerät ist nicht gekoppelt: bitte den Kopplungslink öffnen.';
  const response = await fetch(`/api/v1/call/${encodeURIComponent(message.command)}`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(message.args ?? {}),
  });
  const answer = await response.json();
  if (response.ok) return answer;
  throw answer?.error ?? `HTTP ${response.status}`;
}

function defaultTransport() {
  return servedOverNetwork() ? networkTransport : webkitTransport;
}

let transport = defaultTransport();

export function setTransport(fn) {
  transport = fn;
}

export function resetTransport() {
  transport = defaultTransport();
}

// Working on another PC's inventory, a call that reached nobody comes back as
// {"unreachable": text}: whoever shows the connection hears of it.
const unreachableListeners = new Set();

export function onUnreachable(listener) {
  unreachableListeners.add(listener);
  return () => unreachableListeners.delete(listener);
}

// The shell rejects with an Error whose message is the error text as JSON, so
// that a text holding a NUL survives the crossing; the views expect the plain
// string. A message that is no JSON string is WebKit's own and stays as it is.
function errorText(error) {
  if (!(error instanceof Error)) return error;
  try {
    const text = JSON.parse(error.message);
    if (typeof text === 'string') return text;
    if (typeof text?.unreachable === 'string') {
      for (const listener of unreachableListeners) listener(text.unreachable);
      return text.unreachable;
    }
  } catch {
    // not JSON: WebKit's own message
  }
  return error.message;
}

async function send(message) {
  try {
    return await transport(message);
  } catch (error) {
    throw errorText(error);
  }
}

export function invoke(command, args = {}) {
  return send({ op: 'invoke', command, args });
}

export function message(text, { title = 'Trolvin', kind = 'info' } = {}) {
  return send({ op: 'message', text, title, kind });
}

export function ask(text, { title = 'Trolvin', kind = 'info' } = {}) {
  return send({ op: 'ask', text, title, kind });
}

export function exists(path) {
  return send({ op: 'exists', base: BASE_DIRECTORY, path });
}

export function mkdir(path, { recursive = true } = {}) {
  return send({ op: 'mkdir', base: BASE_DIRECTORY, path, recursive });
}

export function readTextFile(path) {
  return send({ op: 'read_text', base: BASE_DIRECTORY, path });
}

export function writeTextFile(path, contents) {
  return send({ op: 'write_text', base: BASE_DIRECTORY, path, contents });
}

// The file operations only the shell can do, one row each of its table
// (kShellOperations): it shows its native file dialog or takes the file it
// holds and runs the row's command on it, so the page never names a path. The
// message is {op, ...args}; a cancelled dialog answers null.
export function shellOperation(op, args = {}) {
  return send({ op, ...args });
}

// The window's connection to another PC's inventory, kept by the shell:
// connect_inventory {link, address}, disconnect_inventory,
// inventory_connection (where, or null), find_inventories (what mDNS found).
export function connectionRequest(op, args = {}) {
  return send({ op, ...args });
}

// The web view prints the page; GTK's print dialog chooses printer or PDF file.
export function printPage() {
  return send({ op: 'print' });
}
