// The words of "Mit Inventar im Netzwerk verbinden".
import { hostAndPort } from '../common/otherInventory.js';

// What the address field gets from a found server: its address and port as a URL writes them.
export function foundAddress(found) {
  return hostAndPort(found.address, found.port);
}

export function foundHint(answer) {
  if (answer === null) return 'Suche im Netzwerk …';
  if (!answer.available) return 'Die Suche im Netzwerk (mDNS) ist hier nicht verfügbar: bitte die Adresse eingeben.';
  if (answer.found.length === 0) return 'Noch kein Trolvin im Netzwerk gefunden.';
  return '';
}
