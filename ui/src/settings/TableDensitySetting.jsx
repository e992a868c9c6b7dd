// The material table's row height in "Einstellungen": the same choice as in
// the table's "👁 Ansicht", stored in settings.json with the column choice
// kept as it is.
import { useEffect, useState } from 'preact/hooks';
import DensityChoice from './DensityChoice.jsx';
import { loadSettings, saveSettings } from './settingsFile.js';
import { tableSettingsDocument, tableSettingsFrom } from './tableSettings.js';

export default function TableDensitySetting() {
  // null until settings.json is read.
  const [table, setTable] = useState(null);

  useEffect(() => {
    let current = true;
    loadSettings().then((settings) => current && setTable(tableSettingsFrom(settings)));
    return () => {
      current = false;
    };
  }, []);

  if (table === null) return null;
  const choose = (density) => {
    const next = { ...table, density };
    setTable(next);
    saveSettings(tableSettingsDocument(next.visibleColumns, density));
  };
  return (
    <div class="table-density-setting">
      <DensityChoice density={table.density} onChange={choose} />
      <p class="muted small">Welche Spalten die Materialtabelle zeigt, wählst du dort unter „👁 Ansicht“.</p>
    </div>
  );
}
