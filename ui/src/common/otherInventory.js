// Which inventory the window works on: null for this PC's own, or
// {host, port} of the other PC's, with `changed()` to call after connecting or
// disconnecting (the frame then builds every view afresh).
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

export const OtherInventory = createContext({ connection: null, changed: () => {} });

export function useOtherInventory() {
  return useContext(OtherInventory);
}

export function ownerOnlyText(host) {
  return `Nur am PC, dem das Inventar gehört (${host}).`;
}

// "host:port" as a URL writes it: an IPv6 address in brackets.
export function hostAndPort(host, port) {
  return host.includes(':') ? `[${host}]:${port}` : `${host}:${port}`;
}

// The other PC's address as its own pages and labels give it (https://HOST:PORT).
export function inventoryOrigin(connection) {
  return `https://${hostAndPort(connection.host, connection.port)}`;
}
