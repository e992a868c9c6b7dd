// The page's own preferences in settings.json in the data directory, read and
// written through the shell's file operations. Neither operation fails towards
// its caller: problems are reported to the user and the defaults stand in.
// The material page keeps its table there: tables → material → visibleColumns
// (column id → shown) and density ("compact" or "comfortable"; a file without
// one means comfortable, so the default document does not name it).
import { exists, mkdir, readTextFile, writeTextFile } from '../api/files.js';
import { quotedErrorText } from '../common/errorText.js';

export const SETTINGS_FILE = 'settings.json';

// The document written when there is no file, key for key as earlier versions
// wrote it: it is a stored format, not the table's column list. Its `name_en`,
// `color` and `product_code` are no column ids and are ignored when read
// (visibleColumnsFrom); `label` and `color_name` are shown by the table's own
// default.
export function defaultSettings() {
  return {
    tables: {
      material: {
        visibleColumns: {
          manufacturer: true,
          name_en: true,
          color: true,
          product_code: true,
          type: true,
          weight_remaining: true,
          stock_total: true,
          location: true,
          actions: true,
        },
      },
    },
  };
}

function isPlainObject(value) {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Entries of a level that the file gives; anything but an object gives none.
function entriesOf(value) {
  return isPlainObject(value) ? value : {};
}

// Level by level: the defaults' keys first, then the file's, the file winning.
export function mergeSettings(defaults, file) {
  const top = entriesOf(file);
  const tables = entriesOf(top.tables);
  const material = entriesOf(tables.material);
  return {
    ...defaults,
    ...top,
    tables: {
      ...defaults.tables,
      ...tables,
      material: {
        ...defaults.tables.material,
        ...material,
        visibleColumns: {
          ...defaults.tables.material.visibleColumns,
          ...entriesOf(material.visibleColumns),
        },
      },
    },
  };
}

export function settingsText(settings) {
  return JSON.stringify(settings, null, 2);
}

export async function loadSettings() {
  const defaults = defaultSettings();
  try {
    if (!(await exists(SETTINGS_FILE))) {
      try {
        await mkdir('', { recursive: true });
      } catch {
        // A missing directory makes the write below fail, which is reported there.
      }
      await writeTextFile(SETTINGS_FILE, settingsText(defaults));
      return defaults;
    }
    const text = await readTextFile(SETTINGS_FILE);
    return mergeSettings(defaults, JSON.parse(text));
  } catch (error) {
    console.error('Fehler beim Laden der Einstellungen:', error);
    window.alert('SETTINGS ERROR: ' + quotedErrorText(error));
    return defaultSettings();
  }
}

export async function saveSettings(settings) {
  try {
    await writeTextFile(SETTINGS_FILE, settingsText(settings));
  } catch (error) {
    console.error('Fehler beim Speichern der Einstellungen:', error);
    window.alert('SETTINGS ERROR: ' + quotedErrorText(error));
  }
}
