import { useEffect, useState } from 'preact/hooks';
import { getInventorySummary } from '../api/spools.js';

export default function Dashboard({ onNavigate, spoolsVersion }) {
  const [count, setCount] = useState(0);
  const [lowStock, setLowStock] = useState(0);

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
        onClick={openMaterial}
        onKeyDown={(event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            openMaterial();
          }
        }}
      >
        <h2 class="card-heading">Bestand (Spulen)</h2>
        <div class="big-number">{count}</div>
        <div class="muted small">
          Davon {lowStock} fast leer
        </div>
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
