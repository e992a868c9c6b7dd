import { useEffect, useLayoutEffect, useMemo, useState } from 'preact/hooks';
import { getPrints, getUsageStats } from '../api/prints.js';
import { getInventorySummary } from '../api/spools.js';
import { germanDateTime } from '../common/dates.js';
import { gramsText } from '../common/numbers.js';
import CurrentPrintCard from './CurrentPrintCard.jsx';
import UsageChart from './UsageChart.jsx';
import { foldedSeries, gramsByMaterial, lastWeeks, weekLabel, weeksRange } from './usageWeeks.js';
import '../common/pages.css';
import './Dashboard.css';
import { getRestockList } from '../api/restock.js';
import { restockLine } from '../common/restockText.js';

function LastPrint({ print }) {
  if (print === undefined) return null;
  if (print === null) return <div class="muted">Noch kein Druck erfasst</div>;
  return (
    <div class="last-print">
      <div class="last-print-name">{print.name}</div>
      <div class="muted">{germanDateTime(print.printed_at)}</div>
      <div class="muted">{gramsText(print.grams)}</div>
    </div>
  );
}

// The figures behind the chart, for screen readers.
function UsageTable({ weeks, rows }) {
  return (
    <table class="visually-hidden" aria-label="Verbrauch je Woche und Material">
      <thead>
        <tr>
          <th>Woche ab</th>
          {rows.map((row) => (
            <th key={row.material}>{row.material}</th>
          ))}
        </tr>
      </thead>
      <tbody>
        {weeks.map((week, i) => (
          <tr key={week}>
            <th>{weekLabel(week)}</th>
            {rows.map((row) => (
              <td key={row.material}>{gramsText(row.grams[i])}</td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function Usage({ weeks, rows }) {
  if (rows === null) return null;
  if (rows.length === 0) return <div class="muted">Kein Verbrauch in den letzten zwölf Wochen</div>;
  return (
    <>
      <UsageChart weeks={weeks} rows={rows} />
      <UsageTable weeks={weeks} rows={rows} />
    </>
  );
}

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
  const [onShelf, setOnShelf] = useState(0);
  // undefined while loading, null when there is none.
  const [lastPrint, setLastPrint] = useState(undefined);
  const [stats, setStats] = useState(null);
  // The weeks are fixed when the page is shown.
  const weeks = useMemo(() => lastWeeks(), []);
  const rows = useMemo(() => (stats === null ? null : foldedSeries(gramsByMaterial(stats, weeks))), [stats, weeks]);

  const [restock, setRestock] = useState([]);

  // Asked for before the first frame is painted (an effect would wait for it):
  // the backend counts while the page lays itself out, and the count is the
  // first thing the window shows.
  useLayoutEffect(() => {
    let current = true;
    // Two numbers, counted by the backend: the list itself is never needed here.
    getInventorySummary()
      .then((summary) => {
        if (!current) return;
        setCount(summary.spools);
        setLowStock(summary.nearly_empty);
        setOnShelf(Number.isInteger(summary.on_shelf) ? summary.on_shelf : 0);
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
    const { from, to } = weeksRange(weeks);
    getPrints({ limit: 1 })
      .then((prints) => current && setLastPrint(prints[0] ?? null))
      .catch((error) => console.error('Fehler beim Laden des letzten Drucks:', error));
    getUsageStats(from, to, 'week')
      .then((answer) => current && setStats(answer))
      .catch((error) => console.error('Fehler beim Laden des Verbrauchs:', error));
    return () => {
      current = false;
    };
  }, [spoolsVersion, weeks]);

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
        {/* The count is of records; what stands on the shelf besides them is said here. */}
        {onShelf > 0 && <div class="dashboard-on-shelf small">und {onShelf} volle im Lager</div>}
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
      <section class="card dashboard-card" aria-labelledby="last-print-heading">
        <h2 class="card-heading" id="last-print-heading">
          Letzter Druck
        </h2>
        <LastPrint print={lastPrint} />
      </section>
      <CurrentPrintCard />
      <section class="card dashboard-card wide" aria-labelledby="usage-heading">
        <h2 class="card-heading" id="usage-heading">
          Verbrauch
        </h2>
        <Usage weeks={weeks} rows={rows} />
      </section>
    </div>
  );
}
