import { useEffect, useState } from 'preact/hooks';
import { getRestockList } from '../api/restock.js';
import { getInventorySummary } from '../api/spools.js';
import { restockLine } from '../common/restockText.js';

// The card names this many filaments; the material page lists them all.
const RESTOCK_SHOWN = 3;

// A card that leads elsewhere: a click, Enter or the space bar.
function leadsTo(open) {
  return {
    onClick: open,
    onKeyDown: (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        open();
      }
    },
  };
}

export default function Dashboard({ onNavigate, spoolsVersion }) {
  const [count, setCount] = useState(0);
  const [lowStock, setLowStock] = useState(0);
  const [restock, setRestock] = useState([]);

  useEffect(() => {
    let current = true;
    getRestockList()
      .then((list) => {
        if (current && Array.isArray(list)) setRestock(list);
      })
      .catch((error) => console.error('Fehler beim Laden der Nachkaufliste:', error));
    return () => {
      current = false;
    };
  }, [spoolsVersion]);

  useEffect(() => {
    let current = true;
    // Two numbers, counted by the backend: the list itself is never needed here.
    getInventorySummary()
      .then((summary) => {
        if (!current) return;
        setCount(summary.spools);
        setLowStock(summary.nearly_empty);
        // The frame after the count is drawn, in the page's timeline: bench/ reads it.
        globalThis.requestAnimationFrame?.(() => setTimeout(() => performance.mark?.('dashboard-count-shown'), 0));
      })
      .catch((error) => {
        console.error('Fehler beim Laden der Dashboard-Daten:', error);
      });
    return () => {
      current = false;
    };
  }, [spoolsVersion]);

  const openMaterial = () => onNavigate('material');

  return (
    <div class="dashboard-grid">
      <div
        class="card dashboard-card clickable"
        role="button"
        tabIndex={0}
        title="Zur Materialverwaltung wechseln"
        {...leadsTo(openMaterial)}
      >
        <h2 class="card-heading">Bestand (Spulen)</h2>
        <div class="big-number">{count}</div>
        <div class="muted small">
          Davon {lowStock} fast leer
        </div>
      </div>
      <div
        class="card dashboard-card clickable"
        role="button"
        tabIndex={0}
        aria-label={`Nachkaufen: ${restock.length}`}
        title="Zur Materialverwaltung wechseln"
        {...leadsTo(openMaterial)}
      >
        <h2 class="card-heading">Nachkaufen</h2>
        <div class="big-number">{restock.length}</div>
        {restock.length === 0 ? (
          <div class="muted small">Alles auf Lager</div>
        ) : (
          <ul class="restock-card-entries">
            {restock.slice(0, RESTOCK_SHOWN).map((entry) => (
              <li key={entry.key} class="small">
                {restockLine(entry)}
              </li>
            ))}
            {restock.length > RESTOCK_SHOWN && <li class="muted small">… und {restock.length - RESTOCK_SHOWN} weitere</li>}
          </ul>
        )}
      </div>
      <div class="card dashboard-card">
        <h2 class="card-heading">Aktueller Druck</h2>
        <div class="status-row">
          <span class="status-dot" aria-hidden="true" />
          <span>Leerlauf</span>
        </div>
        <div class="muted">Drucker bereit</div>
      </div>
      <div class="card dashboard-card wide demo">
        <h2 class="card-heading">Statistik (Demo)</h2>
        <div>Keine Daten</div>
      </div>
    </div>
  );
}
