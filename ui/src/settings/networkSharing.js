// The words of "Im Netzwerk freigeben": what a device may do, and when it
// was added or last seen (the database's UTC time "YYYY-MM-DD HH:MM:SS").
import { germanLocalTime } from '../common/dates.js';

export const DEVICE_ACCESS = [
  { id: 'write', label: 'Lesen und ändern' },
  { id: 'read', label: 'Nur lesen' },
];

export function accessLabel(access) {
  return DEVICE_ACCESS.find((choice) => choice.id === access)?.label ?? access;
}

export function deviceTime(storedUtc) {
  if (!storedUtc) return 'nie';
  return germanLocalTime(`${storedUtc.replace(' ', 'T')}Z`);
}
