// The form in which a printer is added or changed: its fields as typed, the
// messages beside them, and the record save_printer and test_printer take.

export const PRINTER_KINDS = [
  { kind: 'bambu', label: 'Bambu Lab' },
  { kind: 'moonraker', label: 'Klipper (Moonraker)' },
  { kind: 'octoprint', label: 'OctoPrint' },
  { kind: 'prusalink', label: 'PrusaLink' },
];

// What the backend takes when a port is left empty; shown as the field's placeholder.
export const DEFAULT_PORTS = { bambu: '8883', moonraker: '7125', octoprint: '80', prusalink: '80' };
export const DEFAULT_FILE_PORT = '990';
export const DEFAULT_USERNAME = 'maker';

// What the secret is called for each kind of printer.
const SECRET_LABELS = { bambu: 'Zugangscode', moonraker: 'API-Schlüssel', octoprint: 'API-Schlüssel', prusalink: 'Passwort' };

export function secretLabel(kind) {
  return SECRET_LABELS[kind] ?? SECRET_LABELS.bambu;
}

// Bambu printers have a serial number and a file port; PrusaLink a user name.
export function usesSerial(kind) {
  return kind === 'bambu';
}

export function usesFilePort(kind) {
  return kind === 'bambu';
}

export function usesUsername(kind) {
  return kind === 'prusalink';
}

export function defaultPrinterForm() {
  return { id: null, name: '', kind: 'bambu', host: '', port: '', file_port: '', serial: '', username: '', secret: '', has_secret: false };
}

const text = (value) => (value === null || value === undefined ? '' : String(value));

// The stored secret never reaches the page: the field starts empty and
// has_secret says whether one is kept.
export function printerToForm(printer) {
  return {
    id: printer.id,
    name: text(printer.name),
    kind: printer.kind,
    host: text(printer.host),
    port: text(printer.port),
    file_port: text(printer.file_port),
    serial: text(printer.serial),
    username: text(printer.username),
    secret: '',
    has_secret: printer.has_secret === true,
  };
}

// Another kind of printer: a port that was the old kind's default gives way
// to the new kind's (left empty); a port typed by hand stays.
export function changeKind(form, kind) {
  return { ...form, kind, port: form.port.trim() === DEFAULT_PORTS[form.kind] ? '' : form.port };
}

function portNumber(value) {
  const trimmed = value.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const port = Number(trimmed);
  return port >= 1 && port <= 65535 ? port : null;
}

const PORT_MESSAGE = 'Bitte einen Port zwischen 1 und 65535 eingeben';

// Messages by field; empty when the form can be sent.
export function checkPrinterForm(form) {
  const messages = {};
  if (form.name.trim() === '') messages.name = 'Bitte einen Namen eingeben';
  if (form.host.trim() === '') messages.host = 'Bitte die Adresse des Druckers eingeben';
  if (usesSerial(form.kind) && form.serial.trim() === '') messages.serial = 'Bitte die Seriennummer eingeben';
  if (form.port.trim() !== '' && portNumber(form.port) === null) messages.port = PORT_MESSAGE;
  if (usesFilePort(form.kind) && form.file_port.trim() !== '' && portNumber(form.file_port) === null) messages.file_port = PORT_MESSAGE;
  return messages;
}

// The printer as save_printer takes it. Empty ports and user name are left
// out (the backend's defaults apply); an empty secret is left out, which
// keeps the stored one; fields of other kinds are not sent.
export function formToPrinter(form) {
  const printer = {};
  if (form.id !== null) printer.id = form.id;
  printer.name = form.name.trim();
  printer.kind = form.kind;
  printer.host = form.host.trim();
  if (form.port.trim() !== '') printer.port = portNumber(form.port);
  if (usesFilePort(form.kind) && form.file_port.trim() !== '') printer.file_port = portNumber(form.file_port);
  if (usesSerial(form.kind)) printer.serial = form.serial.trim();
  if (usesUsername(form.kind) && form.username.trim() !== '') printer.username = form.username.trim();
  if (form.secret !== '') printer.secret = form.secret;
  return printer;
}
