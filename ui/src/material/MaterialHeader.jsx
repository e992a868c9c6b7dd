// The material page's header, one line: the view (columns, row height,
// grouping, and in grouped mode what the groups gather: filament or place), "Weitere ▾" with the exchange files and the label sheet, the
// restock list and a new spool.
import ExchangeActions from '../settings/ExchangeActions.jsx';
import MoreMenu from './MoreMenu.jsx';
import { ColumnMenu } from './tableHeader.jsx';

export default function MaterialHeader({
  settings,
  menuOpen,
  onMenuOpen,
  grouped,
  onGrouped,
  groupBy,
  onGroupBy,
  onImported,
  chosenCount,
  onLabels,
  restockCount,
  restockOpen,
  onRestockOpen,
  onNewSpool,
}) {
  return (
    <div class="material-header">
      <h1>Materialverwaltung</h1>
      <div class="material-view-controls">
        <button
          type="button"
          class="material-button"
          aria-expanded={menuOpen ? 'true' : 'false'}
          onClick={() => onMenuOpen(!menuOpen)}
        >
          👁 Ansicht
        </button>
        {menuOpen && (
          <ColumnMenu
            visibleColumns={settings.visibleColumns}
            onToggle={settings.toggleColumn}
            density={settings.density}
            onDensityChange={settings.setDensity}
            onClose={() => onMenuOpen(false)}
          />
        )}
        <button
          type="button"
          class={grouped ? 'material-button pressed' : 'material-button'}
          aria-pressed={grouped ? 'true' : 'false'}
          onClick={() => onGrouped(!grouped)}
        >
          {grouped ? '☰ Liste' : '◫ Gruppieren'}
        </button>
        {grouped && (
          <select
            class="material-button material-group-by"
            aria-label="Gruppieren nach"
            value={groupBy}
            onChange={(event) => onGroupBy(event.currentTarget.value)}
          >
            <option value="filament">nach Filament</option>
            <option value="place">nach Ort</option>
          </select>
        )}
      </div>
      <MoreMenu>
        {(close) => (
          <>
            <ExchangeActions onImported={onImported} />
            <button
              type="button"
              class="material-button"
              disabled={chosenCount === 0}
              onClick={() => {
                close();
                onLabels();
              }}
            >
              🏷 Etiketten drucken ({chosenCount})
            </button>
          </>
        )}
      </MoreMenu>
      <button
        type="button"
        class={restockOpen ? 'material-button pressed' : 'material-button'}
        aria-pressed={restockOpen ? 'true' : 'false'}
        onClick={() => onRestockOpen(!restockOpen)}
      >
        🛒 Nachkaufen ({restockCount})
      </button>
      <button type="button" class="material-button material-button-primary" onClick={onNewSpool}>
        + Neue Spule
      </button>
    </div>
  );
}
