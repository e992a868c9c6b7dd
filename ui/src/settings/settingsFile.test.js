import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultSettings, loadSettings, saveSettings } from './settingsFile.js';
import { installFakeBridge } from '../testing/fakeBridge.js';

const DEFAULT_COLUMNS = ['manufacturer', 'name_en', 'color', 'product_code', 'type', 'weight_remaining', 'stock_total', 'location', 'actions'];

let alert;
let consoleError;

beforeEach(() => {
  alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => vi.restoreAllMocks());

// A data directory holding settings.json with the given text.
function fileWith(text) {
  return installFakeBridge({
    exists: ({ path }) => {
      expect(path).toBe('settings.json');
      return true;
    },
    read_text: ({ path }) => {
      expect(path).toBe('settings.json');
      return text;
    },
  });
}

function allShown(extra = {}) {
  return { ...Object.fromEntries(DEFAULT_COLUMNS.map((id) => [id, true])), ...extra };
}

describe('loadSettings merges the file over the defaults level by level', () => {
  it.each([
    ['an empty object', {}, defaultSettings()],
    ['a column switched off', { tables: { material: { visibleColumns: { location: false } } } }, { tables: { material: { visibleColumns: allShown({ location: false }) } } }],
    ['no visibleColumns', { tables: { material: {} } }, defaultSettings()],
    ['no material entry', { tables: {} }, defaultSettings()],
    ['columns the defaults lack', { tables: { material: { visibleColumns: { label: false, color_name: true } } } }, { tables: { material: { visibleColumns: allShown({ label: false, color_name: true }) } } }],
    ['an extra top-level key', { theme: 'dark' }, { ...defaultSettings(), theme: 'dark' }],
    ['extra keys on inner levels', { tables: { spools: { x: 1 }, material: { width: 3 } } }, { tables: { material: { visibleColumns: allShown(), width: 3 }, spools: { x: 1 } } }],
    ['a density beside the columns', { tables: { material: { density: 'compact', visibleColumns: { location: false } } } }, { tables: { material: { visibleColumns: allShown({ location: false }), density: 'compact' } } }],
    ['a non-boolean flag', { tables: { material: { visibleColumns: { type: 'no' } } } }, { tables: { material: { visibleColumns: allShown({ type: 'no' }) } } }],
    ['tables that is not an object', { tables: 7 }, defaultSettings()],
    ['visibleColumns that is a list', { tables: { material: { visibleColumns: ['location'] } } }, defaultSettings()],
    ['a top-level list', [1, 2], defaultSettings()],
    ['a top-level number', 5, defaultSettings()],
    ['a top-level null', null, defaultSettings()],
  ])('%s', async (_, file, expected) => {
    fileWith(JSON.stringify(file));
    const settings = await loadSettings();
    expect(settings).toEqual(expected);
    expect(alert).not.toHaveBeenCalled();
  });

  it('keeps the defaults key order and puts the file-only keys after them', async () => {
    fileWith('{"tables":{"material":{"visibleColumns":{"label":false,"location":false,"manufacturer":false}}}}');
    const settings = await loadSettings();
    expect(Object.keys(settings.tables.material.visibleColumns)).toEqual([...DEFAULT_COLUMNS, 'label']);
    expect(settings.tables.material.visibleColumns).toMatchObject({ manufacturer: false, location: false, label: false, type: true });
  });
});

describe('loadSettings without a file', () => {
  it('creates the directory and writes the defaults as two-space JSON without a final newline', async () => {
    const bridge = installFakeBridge({ exists: () => false, mkdir: () => null, write_text: () => null });
    const settings = await loadSettings();

    expect(settings).toEqual(defaultSettings());
    expect(bridge.ops('mkdir')).toEqual([{ op: 'mkdir', base: 'AppLocalData', path: '', recursive: true }]);
    const [write] = bridge.ops('write_text');
    expect(write.path).toBe('settings.json');
    expect(write.contents).toBe(
      [
        '{',
        '  "tables": {',
        '    "material": {',
        '      "visibleColumns": {',
        ...DEFAULT_COLUMNS.map((id, i) => `        "${id}": true${i < DEFAULT_COLUMNS.length - 1 ? ',' : ''}`),
        '      }',
        '    }',
        '  }',
        '}',
      ].join('\n'),
    );
    expect(alert).not.toHaveBeenCalled();
    // mkdir is ordered before the write
    expect(bridge.calls.map((m) => m.op)).toEqual(['exists', 'mkdir', 'write_text']);
  });

  it('ignores a directory that cannot be created when the write succeeds', async () => {
    const bridge = installFakeBridge({
      exists: () => false,
      mkdir: () => {
        throw 'Permission denied';
      },
      write_text: () => null,
    });
    expect(await loadSettings()).toEqual(defaultSettings());
    expect(bridge.ops('write_text')).toHaveLength(1);
    expect(alert).not.toHaveBeenCalled();
  });
});

describe('loadSettings failures yield the defaults and tell the user once', () => {
  const refuse = (text) => () => {
    throw text;
  };

  it.each([
    ['exists refused', { exists: refuse('Pfad außerhalb des Datenverzeichnisses') }, 'SETTINGS ERROR: "Pfad außerhalb des Datenverzeichnisses"'],
    ['read refused', { exists: () => true, read_text: refuse('No such file "settings.json"') }, 'SETTINGS ERROR: "No such file \\"settings.json\\""'],
    [
      'directory and write refused',
      { exists: () => false, mkdir: refuse('Permission denied'), write_text: refuse('Read-only file system') },
      'SETTINGS ERROR: "Read-only file system"',
    ],
  ])('%s', async (_, handlers, alertText) => {
    installFakeBridge(handlers);
    expect(await loadSettings()).toEqual(defaultSettings());
    expect(alert).toHaveBeenCalledExactlyOnceWith(alertText);
    expect(consoleError).toHaveBeenCalledExactlyOnceWith('Fehler beim Laden der Einstellungen:', expect.anything());
  });

  it('shows the parser message for invalid JSON and leaves the file alone', async () => {
    const bridge = fileWith('{"tables": ');
    expect(await loadSettings()).toEqual(defaultSettings());

    let parserMessage;
    try {
      JSON.parse('{"tables": ');
    } catch (error) {
      parserMessage = error.message;
    }
    expect(alert).toHaveBeenCalledExactlyOnceWith('SETTINGS ERROR: ' + parserMessage);
    expect(consoleError).toHaveBeenCalledExactlyOnceWith('Fehler beim Laden der Einstellungen:', expect.any(SyntaxError));
    expect(bridge.ops('write_text')).toEqual([]);
  });
});

describe('saveSettings', () => {
  it('writes the whole document as two-space JSON', async () => {
    const bridge = installFakeBridge({ write_text: () => null });
    const doc = { tables: { material: { visibleColumns: { label: true, location: false } } } };
    await saveSettings(doc);
    expect(bridge.ops('write_text')).toEqual([
      { op: 'write_text', base: 'AppLocalData', path: 'settings.json', contents: JSON.stringify(doc, null, 2) },
    ]);
    expect(alert).not.toHaveBeenCalled();
  });

  it('reports a failed write and does not fail towards its caller', async () => {
    installFakeBridge({
      write_text: () => {
        throw 'Disk full';
      },
    });
    await expect(saveSettings(defaultSettings())).resolves.toBeUndefined();
    expect(consoleError).toHaveBeenCalledExactlyOnceWith('Fehler beim Speichern der Einstellungen:', 'Disk full');
    expect(alert).toHaveBeenCalledExactlyOnceWith('SETTINGS ERROR: "Disk full"');
  });
});
