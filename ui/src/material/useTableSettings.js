// The material table's column choice and row height, read from settings.json
// when the page is shown and written back after that and after every change.
// `onLoaded` runs once the choice is read (the list is loaded after it).
import { useEffect, useMemo, useState } from 'preact/hooks';
import { loadSettings, saveSettings } from '../settings/settingsFile.js';
import { allColumnsVisible, DEFAULT_DENSITY, tableSettingsDocument, tableSettingsFrom } from '../settings/tableSettings.js';
import { COLUMNS, isColumnShown } from './spoolTable.js';

export function useTableSettings(onLoaded) {
  const [visibleColumns, setVisibleColumns] = useState(allColumnsVisible);
  const [density, setDensity] = useState(DEFAULT_DENSITY);
  const [settingsLoaded, setSettingsLoaded] = useState(false);

  useEffect(() => {
    (async () => {
      try {
        const settings = await loadSettings();
        setVisibleColumns((current) => tableSettingsFrom(settings, current).visibleColumns);
        setDensity(tableSettingsFrom(settings).density);
        await onLoaded();
      } catch (error) {
        console.error('Failed to init data:', error);
      } finally {
        setSettingsLoaded(true);
      }
    })();
  }, []);

  useEffect(() => {
    if (!settingsLoaded) return;
    saveSettings(tableSettingsDocument(visibleColumns, density));
  }, [settingsLoaded, visibleColumns, density]);

  const shown = useMemo(() => COLUMNS.filter((column) => isColumnShown(visibleColumns, column.id)), [visibleColumns]);
  const toggleColumn = (id) => setVisibleColumns((current) => ({ ...current, [id]: !isColumnShown(current, id) }));

  return { visibleColumns, shown, toggleColumn, density, setDensity };
}
