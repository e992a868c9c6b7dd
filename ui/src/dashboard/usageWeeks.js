// The usage card's figures: the last twelve calendar weeks (Monday to
// Sunday, in local time) and the grams per week and material in them.
import { localDateString } from '../common/dates.js';

export const WEEKS_SHOWN = 12;

// The Monday of the week that holds `day`.
function mondayOf(day) {
  const monday = new Date(day.getFullYear(), day.getMonth(), day.getDate());
  monday.setDate(monday.getDate() - ((monday.getDay() + 6) % 7));
  return monday;
}

// The Mondays of the last `count` weeks, oldest first, as "YYYY-MM-DD"; the
// last is the current week's.
export function lastWeeks(today = new Date(), count = WEEKS_SHOWN) {
  const monday = mondayOf(today);
  return Array.from({ length: count }, (_, i) => {
    const start = new Date(monday);
    start.setDate(monday.getDate() - 7 * (count - 1 - i));
    return localDateString(start);
  });
}

// The days get_usage_stats is asked for: from the first Monday to the
// Sunday that ends the current week.
export function weeksRange(weeks) {
  const [year, month, day] = weeks[weeks.length - 1].split('-').map(Number);
  return { from: weeks[0], to: localDateString(new Date(year, month - 1, day + 6)) };
}

// "2026-12-14" → "14.12."
export function weekLabel(monday) {
  const [, month, day] = monday.split('-');
  return `${day}.${month}.`;
}

// The answer of get_usage_stats as one row of grams per material, a value
// per week (0 where nothing was used); the materials with the most grams
// first, so the largest sits at the bottom of each bar.
export function gramsByMaterial(stats, weeks) {
  const index = new Map(weeks.map((week, i) => [week, i]));
  const byMaterial = new Map();
  for (const { bucket_start: start, material, grams } of stats) {
    const week = index.get(String(start).slice(0, 10));
    if (week === undefined) continue;
    const name = material || 'Unbekannt';
    if (!byMaterial.has(name)) byMaterial.set(name, new Array(weeks.length).fill(0));
    byMaterial.get(name)[week] += grams;
  }
  const total = (values) => values.reduce((sum, value) => sum + value, 0);
  return [...byMaterial.entries()]
    .map(([material, grams]) => ({ material, grams, total: total(grams) }))
    .filter((row) => row.total > 0)
    .sort((a, b) => b.total - a.total || (a.material < b.material ? -1 : 1));
}

// The chart tells apart this many series by colour; beyond that the
// smallest materials share one series.
export const SERIES_SHOWN = 7;
export const OTHERS = 'Sonstige';

// The rows of gramsByMaterial as the chart draws them: all of them when they
// fit, else the largest ones and "Sonstige", the sum of the rest, last.
export function foldedSeries(rows, shown = SERIES_SHOWN) {
  if (rows.length <= shown) return rows;
  const kept = rows.slice(0, shown - 1);
  const rest = rows.slice(shown - 1);
  const grams = rest[0].grams.map((_, week) => rest.reduce((sum, row) => sum + row.grams[week], 0));
  const total = rest.reduce((sum, row) => sum + row.total, 0);
  return [...kept, { material: OTHERS, grams, total }];
}

// The top of each material's part of the stacked bars: the running sum over
// the materials below it.
export function stackedTops(rows) {
  const tops = [];
  let below = null;
  for (const row of rows) {
    const top = row.grams.map((grams, week) => grams + (below ? below[week] : 0));
    tops.push(top);
    below = top;
  }
  return tops;
}
