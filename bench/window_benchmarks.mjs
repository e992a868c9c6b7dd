// Window figures of the real trolvin beside the floor window (bench/floor_window.c),
// both started by WebKitWebDriver through the e2e harness and timed in the page's
// own timeline. Run under Xvfb; see bench/README.md.
//
//   TROLVIN_BINARY=build/bench/trolvin FLOOR_WINDOW_BINARY=build/bench/bench/floor_window \
//     xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" node bench/window_benchmarks.mjs
//
// BENCH_RUNS, BENCH_SAMPLES: runs and samples per figure; BENCH_PARTS: a comma
// list of start, material, memory, journal (all by default); BENCH_DENSITIES: the
// material table's row heights to time it in (comfortable,compact by default);
// BENCH_START_SPOOLS: the inventory sizes of the start (6,10000,100000 by default);
// BENCH_MATERIAL_SPOOLS: those of the material page (1000,10000 by default);
// BENCH_MEMORY_SPOOLS: the one of the memory figure (10000 by default).
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { callCommand, makeProfile, startApp } from '../tests/e2e/harness.mjs';

const RUNS = Number(process.env.BENCH_RUNS ?? 7);
// Which parts to run, e.g. BENCH_PARTS=material,memory (all by default).
const PARTS = new Set((process.env.BENCH_PARTS ?? 'start,material,memory,journal').split(','));
const SAMPLES = Number(process.env.BENCH_SAMPLES ?? 5);
const DENSITIES = (process.env.BENCH_DENSITIES ?? 'comfortable,compact').split(',');
// Inventory sizes the start is timed at.
const START_SPOOLS = (process.env.BENCH_START_SPOOLS ?? '6,10000,100000').split(',').map(Number);
// Inventory sizes the material page is timed at.
const MATERIAL_SPOOLS = (process.env.BENCH_MATERIAL_SPOOLS ?? '1000,10000').split(',').map(Number);
// The inventory the window's memory is measured with, on the material page.
const MEMORY_SPOOLS = Number(process.env.BENCH_MEMORY_SPOOLS ?? 10000);
const TROLVIN = resolve(process.env.TROLVIN_BINARY ?? 'build/bench/trolvin');
const FLOOR = resolve(process.env.FLOOR_WINDOW_BINARY ?? 'build/bench/bench/floor_window');
process.env.TROLVIN_BINARY = TROLVIN;
const CLOCK_TICK_MS = 1000 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// The wall-clock time of boot, to the millisecond as near as /proc/uptime allows
// (it counts in hundredths): the smallest difference over a few of its steps.
function bootEpochMs() {
  let best = Infinity;
  const until = Date.now() + 40;
  while (Date.now() < until) {
    const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
    best = Math.min(best, Date.now() - uptime * 1000);
  }
  return best;
}

function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

// When the process was started, as wall-clock milliseconds (kernel clock ticks).
function processStartEpochMs(pid) {
  return bootEpochMs() + Number(statFields(pid)[19]) * CLOCK_TICK_MS;
}

function descendantsOf(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      parents.set(Number(entry), Number(statFields(entry)[1]));
    } catch {
      // ended while we looked
    }
  }
  const found = [];
  const queue = [pid];
  while (queue.length) {
    const parent = queue.shift();
    for (const [child, of] of parents) {
      if (of === parent) {
        found.push(child);
        queue.push(child);
      }
    }
  }
  return found;
}

function memoryOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const rss = Number(/VmRSS:\s+(\d+) kB/.exec(status)?.[1] ?? 0);
  let pss = 0;
  try {
    pss = Number(/Pss:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
  } catch {
    // no smaps_rollup: PSS stays 0
  }
  const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  return { pid, name, rssKb: rss, pssKb: pss };
}

// The program and every process it started (WebKit's web and network processes).
function processTreeMemory(pid) {
  const processes = [pid, ...descendantsOf(pid)].map(memoryOf);
  return {
    processes,
    rssMb: processes.reduce((sum, p) => sum + p.rssKb, 0) / 1024,
    pssMb: processes.reduce((sum, p) => sum + p.pssKb, 0) / 1024,
  };
}

// Stored the way save_spool stores records, written in one transaction after
// `trolvin call` has initialised the data directory.
function seedInventory(profile, count) {
  const makers = ['Bambu Lab', 'Prusament', 'Polymaker', 'eSun', 'Extrudr'];
  const materials = ['PLA', 'PETG', 'ABS', 'ASA', 'TPU', 'PLA-CF'];
  const colours = [['#000000', 'Black', 'Schwarz'], ['#FFFFFF', 'White', 'Weiß'], ['#C12E1F', 'Red', 'Rot'],
    ['#0A2989', 'Blue', 'Blau'], ['#00AE42', 'Green', 'Grün'], ['#F4EE2A', 'Yellow', 'Gelb']];
  const places = ['Regal 1', 'Regal 2', 'Trockenbox', ''];
  const text = (value) => `'${String(value).replaceAll("'", "''")}'`;
  const rows = [];
  for (let n = 0; n < count; n += 1) {
    const [hex, en, de] = colours[n % colours.length];
    const material = materials[Math.floor(n / 3) % materials.length];
    const colors = n % 5 === 0 ? JSON.stringify([hex, colours[(n + 3) % colours.length][0]]) : '';
    rows.push(`(${text(makers[Math.floor(n / 7) % makers.length])}, ${text(`${material} #${n + 1}`)}, NULL, ` +
      `${text(material)}, ${text(hex)}, ${text(en)}, ${text(de)}, NULL, ${text(colors)}, 1.75, 1000, 250, ` +
      `${(n * 37) % 1001}, ${text(places[n % places.length])}, ${n % 4}, ${n % 3}, NULL, NULL)`);
  }
  const sql = `BEGIN;\nINSERT INTO spools (manufacturer, name_en, name_de, material, color, color_name_en, ` +
    `color_name_de, color_code, colors, diameter, weight_total, weight_empty, weight_remaining, location, ` +
    `in_stock_spools, in_stock_refills, price, purchase_date) VALUES\n${rows.join(',\n')};\nCOMMIT;\n`;
  execFileSync('sqlite3', [join(profile.dataDir, 'trolvin.db')], { input: sql });
}

// density: the material table's row height as the page keeps it in
// settings.json; none leaves the file to the page.
async function initialisedProfile(spools, density = null) {
  const profile = makeProfile();
  await callCommand(profile, 'get_spools');
  if (spools > 0) seedInventory(profile, spools);
  if (density) {
    writeFileSync(join(profile.dataDir, 'settings.json'), JSON.stringify({ tables: { material: { density } } }));
  }
  return profile;
}

// Starts a program through WebKitWebDriver as the harness starts trolvin.
// The floor answers to the browser name the harness asks for.
async function start(binary, profile) {
  profile.env.FLOOR_WINDOW_AUTOMATION_NAME = 'trolvin';
  process.env.TROLVIN_BINARY = binary;
  let app;
  try {
    app = await startApp(profile);
  } finally {
    // callCommand runs trolvin itself.
    process.env.TROLVIN_BINARY = TROLVIN;
  }
  await app.driver.manage().setTimeouts({ script: 120000 });
  return app;
}

async function waitForMark(driver, name) {
  for (let attempt = 0; attempt < 600; attempt += 1) {
    const at = await driver.executeScript(
      `const [mark] = performance.getEntriesByName(arguments[0]);
       return mark ? performance.timeOrigin + mark.startTime : null;`, name);
    if (at !== null) return at;
    await sleep(50);
  }
  throw new Error(`the page never marked ${name}`);
}

// Process start to the page's mark after the first frame showing the content.
async function timeToShown(binary, profile, mark) {
  const app = await start(binary, profile);
  try {
    const [pid] = app.appPids;
    const startedAt = processStartEpochMs(pid);
    return (await waitForMark(app.driver, mark)) - startedAt;
  } finally {
    await app.stop();
  }
}

// True once the table body is as tall as `expected` rows (the spacer rows stand
// in for those not drawn) and drawn rows cover the part of it in view. The page
// scrolls in <main>; every list row has the height of the first one drawn.
const TABLE_READY = `
  const tableReady = (expected) => {
    if (expected === 0) return true;
    const body = document.querySelector('.material-table tbody');
    // A long inventory's rows of an older sort or filter, while the new ones are on their way.
    if (body?.getAttribute('aria-busy') === 'true') return false;
    const rows = body ? body.querySelectorAll('tr.spool-row') : [];
    if (rows.length === 0) return false;
    const bodyBox = body.getBoundingClientRect();
    const view = document.querySelector('main').getBoundingClientRect();
    const first = rows[0].getBoundingClientRect();
    const last = rows[rows.length - 1].getBoundingClientRect();
    return Math.abs(bodyBox.height - expected * first.height) < 0.5 &&
      first.top <= Math.max(view.top, bodyBox.top) && last.bottom >= Math.min(view.bottom, bodyBox.bottom);
  };`;

// Clicks a navigation entry and waits for the frame after the table shows the
// rows in view and has the full height of the expected number of spool rows.
// Also times the page's get_spools call over the bridge, which is part of it
// (above the page's threshold: its first get_spool_rows call).
const NAVIGATE_AND_DRAW = `${TABLE_READY}
  const [label, expected, done] = arguments;
  const button = [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === label);
  const handler = window.webkit.messageHandlers.bridge;
  const post = handler.postMessage;
  let getSpoolsMs = null;
  let getSpoolRowsMs = null;
  handler.postMessage = (message) => {
    const sent = performance.now();
    const answer = post.call(handler, message);
    if (message?.command === 'get_spools') answer.then(() => { getSpoolsMs = performance.now() - sent; }, () => {});
    if (message?.command === 'get_spool_rows' && getSpoolRowsMs === null) {
      getSpoolRowsMs = 0;
      answer.then(() => { getSpoolRowsMs = performance.now() - sent; }, () => {});
    }
    return answer;
  };
  const started = performance.now();
  button.click();
  const check = () => {
    if (tableReady(expected)) {
      setTimeout(() => {
        handler.postMessage = post;
        done({ ms: performance.now() - started, getSpoolsMs, getSpoolRowsMs });
      }, 0);
    } else {
      requestAnimationFrame(check);
    }
  };
  requestAnimationFrame(check);`;

// Clicks a column header and waits for the frame after the table shows that
// sort: the header's mark has changed and the rows in view are drawn again.
const SORT_AND_DRAW = `${TABLE_READY}
  const [header, expected, done] = arguments;
  const cell = [...document.querySelectorAll('.material-table thead th')]
    .find((th) => th.textContent.trim().startsWith(header));
  const firstRow = () => document.querySelector('.material-table tbody tr.spool-row').textContent;
  const first = firstRow();
  const started = performance.now();
  cell.querySelector('button').click();
  const check = () => {
    if (cell.getAttribute('aria-sort') && tableReady(expected)) {
      const changed = firstRow() !== first;
      setTimeout(() => done({ ms: performance.now() - started, changed }), 0);
    } else {
      requestAnimationFrame(check);
    }
  };
  requestAnimationFrame(check);`;

// Types one more character into the material page's filter, as a keystroke
// does (the field's value, then its input event), and waits for the frame
// after the rows are drawn again (a long inventory's: after the backend's
// answer). Answers the time and the count it shows.
const FILTER_KEYSTROKE = `
  const [text, done] = arguments;
  const field = document.querySelector('[data-page-filter]');
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const busy = () => document.querySelector('.material-table tbody')?.getAttribute('aria-busy') === 'true';
  const started = performance.now();
  setValue.call(field, text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  const check = () => {
    if (busy()) {
      requestAnimationFrame(check);
      return;
    }
    requestAnimationFrame(() => setTimeout(() => done({
      ms: performance.now() - started,
      count: document.querySelector('.material-filter-count').textContent,
    }), 0));
  };
  requestAnimationFrame(check);`;

// Clicks "◫ Gruppieren" and waits for the frame after the table shows group
// rows covering the part of it in view (a long inventory's: after the
// backend's answer), then "☰ Liste" and waits for the list again.
const GROUP_AND_DRAW = `${TABLE_READY}
  const [expected, done] = arguments;
  const button = () => [...document.querySelectorAll('.material-view-controls button')]
    .find((b) => b.hasAttribute('aria-pressed'));
  const grouped = () => {
    const body = document.querySelector('.material-table tbody');
    if (button().getAttribute('aria-pressed') !== 'true' || body.getAttribute('aria-busy') === 'true') return false;
    const rows = body.querySelectorAll('tr.group-row');
    if (rows.length === 0) return false;
    const view = document.querySelector('main').getBoundingClientRect();
    const bodyBox = body.getBoundingClientRect();
    return rows[rows.length - 1].getBoundingClientRect().bottom >= Math.min(view.bottom, bodyBox.bottom);
  };
  const started = performance.now();
  button().click();
  const listed = (groupMs, listStarted) => {
    if (button().getAttribute('aria-pressed') === 'false' && tableReady(expected)) {
      setTimeout(() => done({ groupMs, listMs: performance.now() - listStarted }), 0);
    } else {
      requestAnimationFrame(() => listed(groupMs, listStarted));
    }
  };
  const check = () => {
    if (grouped()) {
      setTimeout(() => {
        const groupMs = performance.now() - started;
        const listStarted = performance.now();
        button().click();
        requestAnimationFrame(() => listed(groupMs, listStarted));
      }, 0);
    } else {
      requestAnimationFrame(check);
    }
  };
  requestAnimationFrame(check);`;

// Goes back to the dashboard and waits until it has shown its count again, so
// its own get_spools is not still running when the next sample starts.
const BACK_TO_DASHBOARD = `
  const done = arguments[0];
  const shown = () => performance.getEntriesByName('dashboard-count-shown').length;
  const before = shown();
  [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === 'Übersicht').click();
  const check = () => (shown() > before ? done() : setTimeout(check, 20));
  check();`;

// The height of the table's first spool row, to tell the densities apart.
const FIRST_ROW_HEIGHT = `return document.querySelector('.material-table tbody tr.spool-row')?.getBoundingClientRect().height ?? null;`;

// A query typed into the filter: maker, material and a number, accents left out.
const FILTER_QUERY = 'pla grun 12';

async function materialPage(spools, density) {
  const profile = await initialisedProfile(spools, density);
  const app = await start(TROLVIN, profile);
  try {
    const { driver } = app;
    await waitForMark(driver, 'dashboard-count-shown');
    const navigations = [];
    const getSpoolsCalls = [];
    const getSpoolRowsCalls = [];
    const sorts = [];
    const keystrokes = [];
    const groupings = [];
    const listings = [];
    let rowHeight = null;
    for (let sample = 0; sample < SAMPLES; sample += 1) {
      const navigation = await driver.executeAsyncScript(NAVIGATE_AND_DRAW, 'Material', spools);
      navigations.push(navigation.ms);
      getSpoolsCalls.push(navigation.getSpoolsMs);
      getSpoolRowsCalls.push(navigation.getSpoolRowsMs);
      rowHeight ??= await driver.executeScript(FIRST_ROW_HEIGHT);
      for (const header of ['Aktuell offen', 'Hersteller']) {
        const sorted = await driver.executeAsyncScript(SORT_AND_DRAW, header, spools);
        if (!sorted.changed) throw new Error(`sorting by ${header} did not change the first row`);
        sorts.push(sorted.ms);
      }
      // Each keystroke of a query and the emptied field after it.
      const steps = [...FILTER_QUERY].map((_, i) => FILTER_QUERY.slice(0, i + 1)).concat(['']);
      for (const text of steps) {
        const typed = await driver.executeAsyncScript(FILTER_KEYSTROKE, text);
        if (text === '' && typed.count !== `${spools} von ${spools} Spulen`) throw new Error(`emptied filter shows ${typed.count}`);
        keystrokes.push(typed.ms);
      }
      const grouping = await driver.executeAsyncScript(GROUP_AND_DRAW, spools);
      groupings.push(grouping.groupMs);
      listings.push(grouping.listMs);
      await driver.executeAsyncScript(BACK_TO_DASHBOARD);
    }
    return { spools, density, rowHeight, navigations, getSpoolsCalls, getSpoolRowsCalls, sorts,
      firstNavigationMs: navigations[0], navigationMedianMs: median(navigations), getSpoolsMedianMs: median(getSpoolsCalls),
      getSpoolRowsMedianMs: median(getSpoolRowsCalls), sortMedianMs: median(sorts),
      filterKeystrokeMedianMs: median(keystrokes), filterKeystrokeMaxMs: Math.max(...keystrokes),
      groupMedianMs: median(groupings), backToListMedianMs: median(listings) };
  } finally {
    await app.stop();
    profile.remove();
  }
}

// Memory 3 s after the page is drawn, and once settled: the JavaScript engine in
// the program's own process frees the handed-over answers only on its idle
// collection, some seconds later. Both programs are measured the same way.
const SETTLED_AFTER_MS = 20000;

async function memory(spools) {
  const trolvinProfile = await initialisedProfile(spools);
  const trolvin = await start(TROLVIN, trolvinProfile);
  let trolvinMemory;
  let trolvinSettled;
  try {
    await waitForMark(trolvin.driver, 'dashboard-count-shown');
    await trolvin.driver.executeAsyncScript(NAVIGATE_AND_DRAW, 'Material', spools);
    await sleep(3000);
    trolvinMemory = processTreeMemory(trolvin.appPids[0]);
    await sleep(SETTLED_AFTER_MS - 3000);
    trolvinSettled = processTreeMemory(trolvin.appPids[0]);
  } finally {
    await trolvin.stop();
    trolvinProfile.remove();
  }
  const floorProfile = makeProfile();
  const floor = await start(FLOOR, floorProfile);
  let floorMemory;
  let floorSettled;
  try {
    await waitForMark(floor.driver, 'floor-shown');
    await sleep(3000);
    floorMemory = processTreeMemory(floor.appPids[0]);
    await sleep(SETTLED_AFTER_MS - 3000);
    floorSettled = processTreeMemory(floor.appPids[0]);
  } finally {
    await floor.stop();
    floorProfile.remove();
  }
  return { spools, trolvin: trolvinMemory, floor: floorMemory, trolvinSettled, floorSettled };
}

// The journal page at 100,000 events: a print's usages on six spools, five
// minutes apart, as the usage figures in bench/README.md are seeded.
const JOURNAL_EVENTS = 100000;

function seedJournal(profile, events) {
  const sql = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${events})
INSERT INTO journal_events (at, spool_id, spool_label, kind, grams_delta, weight_after, print_id, details)
SELECT strftime('%Y-%m-%dT%H:%M:%SZ', '2025-01-01', '+' || (i * 5) || ' minutes'), 1 + i % 6, 'PLA #' || (1 + i % 6),
       'used', -2.5, 800 - i * 0.001, NULL, '{"print_name":"Druck"}' FROM n;`;
  execFileSync('sqlite3', [join(profile.dataDir, 'trolvin.db')], { input: sql });
}

// Navigation → the first page of events drawn: the frame after its rows are in
// the table. (The table draws only the rows in view, and fetches the next page
// by itself while the user scrolls near its end.)
const JOURNAL_DRAWN = `
  const done = arguments[0];
  const rows = () => document.querySelectorAll('.journal-table tbody tr.journal-row').length;
  const started = performance.now();
  [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === 'Protokoll').click();
  const check = () => {
    if (rows() > 0) {
      requestAnimationFrame(() => setTimeout(() => done({ ms: performance.now() - started, rows: rows() }), 0));
    } else {
      requestAnimationFrame(check);
    }
  };
  requestAnimationFrame(check);`;

async function journalPage(events) {
  const profile = await initialisedProfile(6);
  seedJournal(profile, events);
  const app = await start(TROLVIN, profile);
  try {
    const { driver } = app;
    await waitForMark(driver, 'dashboard-count-shown');
    const navigations = [];
    let rows = 0;
    for (let sample = 0; sample < SAMPLES; sample += 1) {
      const shown = await driver.executeAsyncScript(JOURNAL_DRAWN);
      navigations.push(shown.ms);
      rows = shown.rows;
      await driver.executeAsyncScript(BACK_TO_DASHBOARD);
    }
    return { events, rowsDrawn: rows, navigations, navigationMedianMs: median(navigations),
      firstNavigationMs: navigations[0] };
  } finally {
    await app.stop();
    profile.remove();
  }
}

async function main() {
  const results = { runs: RUNS, samples: SAMPLES };

  // The start at each inventory size, its runs paired with the floor's.
  results.windowStarts = [];
  for (const spools of PARTS.has('start') ? START_SPOOLS : []) {
    const windowStart = { spools, trolvin: [], floor: [] };
    for (let run = 0; run < RUNS; run += 1) {
      const floorProfile = makeProfile();
      windowStart.floor.push(await timeToShown(FLOOR, floorProfile, 'floor-shown'));
      floorProfile.remove();
      const profile = await initialisedProfile(spools);
      windowStart.trolvin.push(await timeToShown(TROLVIN, profile, 'dashboard-count-shown'));
      profile.remove();
    }
    windowStart.trolvinMedianMs = median(windowStart.trolvin);
    windowStart.floorMedianMs = median(windowStart.floor);
    windowStart.ratio = windowStart.trolvinMedianMs / windowStart.floorMedianMs;
    results.windowStarts.push(windowStart);
    console.error(`window start: ${JSON.stringify(windowStart)}`);
  }
  // The name earlier results were kept under: the smallest inventory.
  if (results.windowStarts.length) results.windowStart = results.windowStarts[0];

  results.materialPage = [];
  for (const spools of PARTS.has('material') ? MATERIAL_SPOOLS : []) {
    for (const density of DENSITIES) {
      const page = await materialPage(spools, density);
      results.materialPage.push(page);
      console.error(`material page: ${JSON.stringify(page)}`);
    }
  }

  if (PARTS.has('journal')) {
    results.journalPage = await journalPage(JOURNAL_EVENTS);
    console.error(`journal page: ${JSON.stringify(results.journalPage)}`);
  }

  const samples = [];
  for (let run = 0; run < (PARTS.has('memory') ? Math.min(RUNS, 3) : 0); run += 1) samples.push(await memory(MEMORY_SPOOLS));
  if (samples.length) {
    results.memory = {
      samples,
      trolvinRssMedianMb: median(samples.map((s) => s.trolvin.rssMb)),
      floorRssMedianMb: median(samples.map((s) => s.floor.rssMb)),
      trolvinPssMedianMb: median(samples.map((s) => s.trolvin.pssMb)),
      floorPssMedianMb: median(samples.map((s) => s.floor.pssMb)),
      trolvinSettledRssMedianMb: median(samples.map((s) => s.trolvinSettled.rssMb)),
      floorSettledRssMedianMb: median(samples.map((s) => s.floorSettled.rssMb)),
      trolvinSettledPssMedianMb: median(samples.map((s) => s.trolvinSettled.pssMb)),
      floorSettledPssMedianMb: median(samples.map((s) => s.floorSettled.pssMb)),
    };
    console.error(`memory: ${JSON.stringify({ ...results.memory, samples: undefined })}`);
  }

  console.log(JSON.stringify(results, null, 2));
}

await main();
