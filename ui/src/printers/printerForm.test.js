import { describe, expect, it } from 'vitest';
import { changeKind, checkPrinterForm, defaultPrinterForm, formToPrinter, printerToForm, secretLabel } from './printerForm.js';

const STORED = {
  id: 4, name: 'X1C', kind: 'bambu', host: '192.168.1.50', port: 8883, file_port: 990, serial: '00M09A350100123',
  username: null, has_secret: true, slots: [], state: { link: 'off', message: null, since: null, job: null },
};

function filled(fields = {}) {
  return { ...defaultPrinterForm(), name: 'X1C', host: '192.168.1.50', serial: '00M09A350100123', ...fields };
}

describe('the printer form', () => {
  it('starts a stored printer with its fields and an empty secret that says one is kept', () => {
    expect(printerToForm(STORED)).toEqual({
      id: 4, name: 'X1C', kind: 'bambu', host: '192.168.1.50', port: '8883', file_port: '990', serial: '00M09A350100123',
      username: '', secret: '', has_secret: true,
    });
  });

  it.each([
    ['a complete Bambu printer', filled(), {}],
    ['no name', filled({ name: '  ' }), { name: 'Bitte einen Namen eingeben' }],
    ['no address', filled({ host: '' }), { host: 'Bitte die Adresse des Druckers eingeben' }],
    ['a Bambu printer without serial', filled({ serial: ' ' }), { serial: 'Bitte die Seriennummer eingeben' }],
    ['an OctoPrint without serial', filled({ kind: 'octoprint', serial: '' }), {}],
    ['port 0', filled({ port: '0' }), { port: 'Bitte einen Port zwischen 1 und 65535 eingeben' }],
    ['port 65536', filled({ port: '65536' }), { port: 'Bitte einen Port zwischen 1 und 65535 eingeben' }],
    ['a port with a fraction', filled({ port: '80.5' }), { port: 'Bitte einen Port zwischen 1 und 65535 eingeben' }],
    ['port 65535', filled({ port: '65535' }), {}],
    ['a bad file port', filled({ file_port: 'ftp' }), { file_port: 'Bitte einen Port zwischen 1 und 65535 eingeben' }],
    ['a bad file port on a kind without one', filled({ kind: 'moonraker', file_port: 'ftp' }), {}],
  ])('%s', (_, form, messages) => {
    expect(checkPrinterForm(form)).toEqual(messages);
  });

  it.each([
    ['a new Bambu printer: empty ports left to the backend, the code sent', filled({ secret: '12345678' }),
      { name: 'X1C', kind: 'bambu', host: '192.168.1.50', serial: '00M09A350100123', secret: '12345678' }],
    ['a stored printer with the secret left empty keeps the stored one', { ...printerToForm(STORED), name: ' X1C Keller ' },
      { id: 4, name: 'X1C Keller', kind: 'bambu', host: '192.168.1.50', port: 8883, file_port: 990, serial: '00M09A350100123' }],
    ['a secret is sent as typed, blanks and all', filled({ secret: ' ab cd ' }),
      { name: 'X1C', kind: 'bambu', host: '192.168.1.50', serial: '00M09A350100123', secret: ' ab cd ' }],
    ['PrusaLink: its user name, no serial or file port', filled({ kind: 'prusalink', port: '8080', file_port: '990', username: 'anna', secret: 'pw' }),
      { name: 'X1C', kind: 'prusalink', host: '192.168.1.50', port: 8080, username: 'anna', secret: 'pw' }],
    ['PrusaLink without user name: the default applies', filled({ kind: 'prusalink', username: ' ' }),
      { name: 'X1C', kind: 'prusalink', host: '192.168.1.50' }],
    ['Moonraker: no user name even when one was typed', filled({ kind: 'moonraker', username: 'anna' }),
      { name: 'X1C', kind: 'moonraker', host: '192.168.1.50' }],
  ])('%s', (_, form, printer) => {
    expect(formToPrinter(form)).toEqual(printer);
  });

  it.each([
    ['the old default gives way', { kind: 'bambu', port: '8883' }, 'octoprint', ''],
    ['a port typed by hand stays', { kind: 'bambu', port: '8884' }, 'moonraker', '8884'],
    ['an empty port stays empty', { kind: 'prusalink', port: '' }, 'bambu', ''],
    ["another kind's default is a port typed by hand", { kind: 'octoprint', port: '7125' }, 'bambu', '7125'],
  ])('changing the kind: %s', (_, fields, kind, port) => {
    expect(changeKind(filled(fields), kind)).toEqual(filled({ ...fields, kind, port }));
  });

  it.each([
    ['bambu', 'Zugangscode'],
    ['moonraker', 'API-Schlüssel'],
    ['octoprint', 'API-Schlüssel'],
    ['prusalink', 'Passwort'],
  ])('names the secret of %s "%s"', (kind, label) => {
    expect(secretLabel(kind)).toBe(label);
  });
});
