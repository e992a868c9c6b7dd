// The stacked bars of grams per week and material, drawn by uPlot.
//
// uPlot (MIT, about 50 KB minified, 1.6.32 pinned in package.json): one
// canvas, no dependencies, built for speed; it styles its elements through
// element.style only, which the page's content security policy allows (no
// inline <style>, no eval). The larger libraries that stack bars out of the
// box weigh three to four times as much. It stays in the one bundle but is
// evaluated only when this card first has data to draw, after the dashboard's
// count is on screen.
import { useEffect, useRef } from 'preact/hooks';
import { germanNumber, gramsText } from '../common/numbers.js';
import { SERIES_SHOWN, stackedTops, weekLabel } from './usageWeeks.js';
import 'uplot/dist/uPlot.min.css';

export const CHART_HEIGHT = 220;

// The palette's chart colours (--chart-1 …), given to the materials in the
// order of their grams; one for each series the chart draws at most.
const CHART_COLOURS = SERIES_SHOWN;

function isLanguageTag(tag) {
  try {
    new Intl.NumberFormat(tag);
    return true;
  } catch {
    return false;
  }
}

// uPlot makes a number format for navigator.language when it is first
// evaluated; under the C locale the web view reports "C", which is no
// language tag, and that throws. The chart writes every number itself, so
// the library may be evaluated with a German tag in its place.
export async function withLanguageTag(load) {
  const nav = globalThis.navigator;
  if (!nav || isLanguageTag(nav.language)) return load();
  const own = Object.getOwnPropertyDescriptor(nav, 'language');
  Object.defineProperty(nav, 'language', { value: 'de-DE', configurable: true });
  try {
    return await load();
  } finally {
    if (own) Object.defineProperty(nav, 'language', own);
    else delete nav.language;
  }
}

function paletteColour(element, name) {
  return getComputedStyle(element).getPropertyValue(name).trim();
}

// Canvas draws with colour values, not with custom properties: the palette
// is read once when the chart is made, in the appearance shown then.
function chartPalette(element) {
  return {
    textColour: paletteColour(element, '--text-muted'),
    gridColour: paletteColour(element, '--border-color'),
    materialColours: Array.from({ length: CHART_COLOURS }, (_, i) => paletteColour(element, `--chart-${i + 1}`)),
  };
}

// The options and data uPlot gets: x is the week's index, one series per
// material whose value is the top of its part of the stack; a series is
// drawn before the ones below it so that each bar shows every part. The
// legend under the chart shows a week's grams per material on hover.
export function chartSetup(uPlot, weeks, rows, { width, textColour, gridColour, materialColours }) {
  const colourOf = (index) => materialColours[index % materialColours.length];
  const tops = stackedTops(rows);
  const order = rows.map((_, i) => i).reverse();
  const bars = uPlot.paths.bars({ size: [0.6, 48], align: 0 });
  const axis = { stroke: textColour, grid: { stroke: gridColour, width: 1 }, ticks: { stroke: gridColour, width: 1 } };
  const options = {
    width,
    height: CHART_HEIGHT,
    scales: { x: { time: false, range: [-0.5, weeks.length - 0.5] }, y: { range: (_u, _min, max) => [0, Math.max(max, 1) * 1.1] } },
    cursor: { y: false, points: { show: false }, drag: { x: false, y: false } },
    legend: { live: true },
    axes: [
      { ...axis, splits: () => weeks.map((_, i) => i), values: (_u, splits) => splits.map((i) => weekLabel(weeks[i])) },
      { ...axis, size: 60, values: (_u, splits) => splits.map((grams) => `${germanNumber(grams, 0)} g`) },
    ],
    series: [
      { label: 'Woche', value: (_u, i) => (i == null || weeks[i] === undefined ? '–' : `ab ${weekLabel(weeks[i])}`) },
      ...order.map((i) => ({
        label: rows[i].material,
        fill: colourOf(i),
        stroke: colourOf(i),
        width: 0,
        paths: bars,
        points: { show: false },
        // The part's own grams, not the top of its stack.
        value: (_u, _top, _series, week) => (week == null ? '–' : gramsText(rows[i].grams[week])),
      })),
    ],
  };
  const data = [weeks.map((_, i) => i), ...order.map((i) => tops[i])];
  return { options, data };
}

export default function UsageChart({ weeks, rows }) {
  const holder = useRef(null);
  useEffect(() => {
    let chart = null;
    let observer = null;
    let current = true;
    withLanguageTag(() => import('uplot')).then(({ default: uPlot }) => {
      const element = holder.current;
      if (!current || !element) return;
      const { options, data } = chartSetup(uPlot, weeks, rows, { width: element.clientWidth || 600, ...chartPalette(element) });
      chart = new uPlot(options, data, element);
      if (typeof ResizeObserver === 'function') {
        observer = new ResizeObserver(() => {
          if (element.clientWidth > 0) chart.setSize({ width: element.clientWidth, height: CHART_HEIGHT });
        });
        observer.observe(element);
      }
    });
    return () => {
      current = false;
      observer?.disconnect();
      chart?.destroy();
    };
  }, [weeks, rows]);
  return <div class="usage-chart" ref={holder} data-testid="usage-chart" />;
}
