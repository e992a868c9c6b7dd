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
