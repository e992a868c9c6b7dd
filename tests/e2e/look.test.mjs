// What a user sees in the real window at 1440 × 900: texts that stay inside
// their cells, the stock and action cells, swatch rings, German dates, both
// row heights, the page's keys, and the whole window in the dark appearance.
// Pictures of each step go to a folder outside the repository
// (TROLVIN_SHOTS_DIR, or a fresh temporary one); the checks read the page.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { contrastRatio } from '../../ui/src/common/colours.js';
import { keysTo } from './desktop.mjs';
import { bridge, makeProfile, seedSpools, startApp, waitForPage } from './harness.mjs';
import { appWindow, pictureOfWindow } from './windowPicture.mjs';

const SHOTS = process.env.TROLVIN_SHOTS_DIR ?? mkdtempSync(join(tmpdir(), 'trolvin-look-'));
mkdirSync(SHOTS, { recursive: true });

const LONG = {
  name_en: 'Spule für das große Drachenmodell im Keller', manufacturer: 'Polymaker Professional Filaments',
  type: 'PLA Silk Multi-Color', name_de: 'Seidenglanz Mehrfarbig Regenbogen', color: '#FFFDE7',
  color_name_en: 'Cream White Pastel Shine', color_name_de: 'Cremeweiß Pastell Glanz',
  location: 'Trockenbox 3, oberes Fach links hinten', in_stock_spools: 999, in_stock_refills: 999,
  purchase_date: '2026-12-15', weight_remaining: 1200.5,
};

// Fifteen spools as a user might have them: long texts, big stock counts,
// light and dark colours, one written without "#", a filament held twice.
const SPOOLS = [
  LONG,
  { name_en: 'Grün', color: '00AE42', color_name_en: 'Green', color_name_de: 'Grün', in_stock_spools: 12, in_stock_refills: 7, location: 'Regal 1' },
  { name_en: 'Schwarz A', location: 'Regal 2' },
  { name_en: 'Schwarz B', location: 'Regal 3', in_stock_spools: 2 },
  { name_en: 'Weiß', type: 'PETG', color: '#ffffff', color_name_en: 'White', color_name_de: 'Weiß' },
  { name_en: 'Hellgrau', type: 'PETG', color: '#EEEEEE', color_name_en: 'Light Grey', color_name_de: 'Hellgrau' },
  { name_en: 'Bunt', type: 'PLA Silk', color: '#FF0000', colors: ['#FF0000', '#FFFFFF'], color_name_en: 'Red White', color_name_de: 'Rot Weiß' },
  { manufacturer: 'Prusament', name_en: 'Galaxy', type: 'PETG', color: '#25282A', color_name_en: 'Galaxy Black', color_name_de: 'Galaxie-Schwarz', weight_remaining: 35 },
  { manufacturer: 'eSUN', name_en: 'ABS+ grau', type: 'ABS+', color: '#C0C0C0', color_name_en: 'Silver', color_name_de: 'Silber', weight_remaining: 610, location: 'Regal 2' },
  { manufacturer: 'Extrudr', name_en: 'Flex', type: 'TPU', color: '#2E8B57', color_name_en: 'Green', color_name_de: 'Grün', weight_total: 500, weight_remaining: 260 },
  { manufacturer: 'Polymaker', name_en: 'PolyTerra', color: '#F28C28', color_name_en: 'Orange', color_name_de: 'Orange', in_stock_spools: 3 },
  { name_en: 'Refill Blau', color: '#0A2CA5', color_name_en: 'Blue', color_name_de: 'Blau', in_stock_spools: 0, in_stock_refills: 4 },
  { manufacturer: 'Sunlu', name_en: 'Gelb', color: '#F4EE2A', color_name_en: 'Yellow', color_name_de: 'Gelb', weight_remaining: 90 },
  { manufacturer: 'Fillamentum', name_en: 'Leer', color: '#8B0000', color_name_en: 'Dark Red', color_name_de: 'Dunkelrot', in_stock_spools: 0, weight_remaining: 0 },
  { manufacturer: 'Das Filament', name_en: 'Holz', type: 'PLA Wood', color: '#8B5A2B', color_name_en: 'Wood', color_name_de: 'Holz', location: 'Keller' },
];

// The spool row of a label, for the page scripts below.
const ROW_WITH = `const rowWith = (label) => [...document.querySelectorAll('.material-table tbody tr')]
  .find((row) => row.querySelector('td.cell-label')?.textContent === label);
const box = (element) => { const r = element.getBoundingClientRect();
  return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height }; };`;

// Every drawn row's cells: nothing may stick out of its cell, and a text wider
// than its box must end in an ellipsis and carry its whole text as title. (The
// fill track cuts off a bar beyond 100 %, which holds no text.)
const CELL_REPORT = `
  const rows = [...document.querySelectorAll('.material-table tbody tr.spool-row, .material-table tbody tr.group-row')];
  const overflowing = [];
  const cut = [];
  for (const row of rows) {
    for (const cell of row.cells) {
      if (cell.scrollWidth > cell.clientWidth) overflowing.push('cell: ' + cell.textContent);
      for (const element of cell.querySelectorAll('*')) {
        if (!(element instanceof HTMLElement) || element.textContent.trim() === '') continue;
        if (element.scrollWidth <= element.clientWidth) continue;
        const style = getComputedStyle(element);
        const ellipsis = style.textOverflow === 'ellipsis' && style.overflowX === 'hidden' && style.whiteSpace === 'nowrap';
        if (ellipsis && element.title === element.textContent) cut.push(element.textContent);
        else overflowing.push(element.outerHTML);
      }
    }
  }
  return { rows: rows.length, overflowing, cut };`;

const STOCK_OF = `${ROW_WITH}
  const row = rowWith(arguments[0]);
  const cell = row.querySelector('td.cell-stock');
  const style = getComputedStyle(cell);
  const outer = box(cell);
  const inner = { left: outer.left + parseFloat(style.paddingLeft), right: outer.right - parseFloat(style.paddingRight) };
  const pieces = [...cell.querySelectorAll('strong, svg, .stock-divider')].map((element) => {
    const b = box(element);
    return { tag: element.tagName.toLowerCase(), text: element.textContent, width: b.width,
      inside: b.left >= inner.left - 0.5 && b.right <= inner.right + 0.5 };
  });
  const header = document.querySelectorAll('.material-table thead th')[cell.cellIndex].textContent;
  return { header, pieces, overflows: cell.scrollWidth > cell.clientWidth };`;

const ACTIONS_OF = `${ROW_WITH}
  const cell = rowWith(arguments[0]).querySelector('td.cell-actions');
  const style = getComputedStyle(cell);
  const buttons = [...cell.querySelectorAll('button')].map((button) =>
    ({ text: button.textContent.trim(), opacity: getComputedStyle(button).opacity, ...box(button) }));
  return { cell: box(cell), padding: parseFloat(style.paddingLeft) + parseFloat(style.paddingRight), buttons };`;

const SWATCH_OF = `${ROW_WITH}
  const dot = rowWith(arguments[0]).querySelector('[data-testid="color-dot"]');
  return { shadow: getComputedStyle(dot).boxShadow, fill: getComputedStyle(dot).backgroundColor,
    surface: getComputedStyle(document.querySelector('.material-table')).backgroundColor };`;

const LAYOUT_OF_ROWS = `${ROW_WITH}
  return [...document.querySelectorAll('.material-table tbody tr.spool-row, .material-table tbody tr.group-row')].map((row) => {
    const names = [...row.querySelectorAll('.color-names > span')].map(box);
    const track = row.querySelector('.fill-track');
    const text = row.querySelector('.fill-text');
    return { kind: row.classList.contains('group-row') ? 'group' : 'spool', height: box(row).height,
      names, track: track && box(track), text: text && box(text) };
  });`;

const hex = (rgb) => {
  const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).map(Number);
  return `#${[r, g, b].map((c) => Math.round(c).toString(16).padStart(2, '0')).join('')}`;
};

// "rgb(134, 142, 150) 0px 0px 0px 1px inset" → the ring's colour and spread.
function ringOf(shadow) {
  if (shadow === 'none') return null;
  const colour = /rgba?\([^)]*\)/.exec(shadow)[0];
  const alpha = colour.startsWith('rgba') ? Number(colour.match(/[\d.]+/g)[3]) : 1;
  const lengths = shadow.replace(colour, '').match(/-?[\d.]+px/g).map(parseFloat);
  return alpha === 0 ? null : { colour: hex(colour), spread: lengths[3] ?? 0 };
}

const middle = (b) => (b.top + b.bottom) / 2;

async function showMaterial(driver) {
  await driver.findElement(By.xpath("//nav//button[normalize-space()='Material']")).click();
  await driver.wait(async () => (await driver.findElements(By.css('.material-table tbody tr.spool-row'))).length === SPOOLS.length,
    15000, 'the material table did not list the spools');
}

const cellOf = (driver, label) =>
  driver.findElement(By.xpath(`//table[contains(@class,"material-table")]//td[contains(@class,"cell-label")][normalize-space()=${JSON.stringify(label)}]`));

async function chooseDensity(driver, label) {
  await driver.findElement(By.xpath('//button[normalize-space()="👁 Ansicht"]')).click();
  await driver.findElement(By.xpath(`//fieldset[legend[normalize-space()="Zeilenhöhe"]]//label[normalize-space()="${label}"]`)).click();
  await driver.findElement(By.css('[data-testid="column-menu-backdrop"]')).click();
}

// A window on a fresh data folder holding SPOOLS, its process given env on top.
// Where its pictures go is said once it closes.
async function openWindow(env) {
  const profile = makeProfile();
  Object.assign(profile.env, env);
  let app;
  try {
    await seedSpools(profile, SPOOLS);
    app = await startApp(profile);
    await waitForPage(app.driver);
  } catch (error) {
    await app?.stop();
    profile.remove();
    throw error;
  }
  return {
    profile,
    driver: app.driver,
    windowId: await appWindow(app.appPids),
    async close() {
      await app.stop();
      profile.remove();
      console.error(`pictures of the window: ${SHOTS}`);
    },
  };
}

describe('what a user sees in the light window', () => {
  let window;
  let driver;
  before(async () => {
    // The page writes its dates itself, so an English process locale changes nothing.
    window = await openWindow({ LANG: 'en_US.UTF-8' });
    driver = window.driver;
    await showMaterial(driver);
  });
  after(() => window?.close());

  test('no text sticks out of its cell; cut texts end in "…" and carry their whole text', async () => {
    assert.equal(await driver.executeScript('return matchMedia("(prefers-color-scheme: dark)").matches'), false);
    await pictureOfWindow(driver, window.windowId, join(SHOTS, 'material-comfortable.png'));
    const report = await driver.executeScript(CELL_REPORT);
    assert.equal(report.rows, SPOOLS.length);
    assert.deepEqual(report.overflowing, []);
    for (const text of [LONG.type, LONG.name_en, LONG.manufacturer, LONG.location]) {
      assert.ok(report.cut.includes(text), `${text} is not cut: ${JSON.stringify(report.cut)}`);
    }
  });

  test('the stock cell shows 999 | 999 whole, in the column "Lager"', async () => {
    const stock = await driver.executeScript(STOCK_OF, LONG.name_en);
    assert.equal(stock.header, 'Lager ⇅');
    assert.equal(stock.overflows, false);
    assert.deepEqual(stock.pieces.map((p) => p.text || p.tag), ['999', 'svg', '|', '999', 'svg']);
    assert.deepEqual(stock.pieces.filter((p) => !p.inside), []);
    assert.ok(stock.pieces.filter((p) => p.tag === 'svg').every((p) => p.width >= 14), JSON.stringify(stock.pieces));
  });

  test('the stock steppers are targets of 24 px inside the stock cell, also for 999 | 999', async () => {
    for (const label of [LONG.name_en, 'Grün']) {
      const steppers = await driver.executeScript(`${ROW_WITH}
        const cell = rowWith(arguments[0]).querySelector('td.cell-stock');
        const outer = box(cell);
        return { cell: outer, overflows: cell.scrollWidth > cell.clientWidth,
          buttons: [...cell.querySelectorAll('.stock-step')].map((button) => box(button)) };`, label);
      assert.equal(steppers.buttons.length, 2, label);
      assert.equal(steppers.overflows, false, label);
      for (const button of steppers.buttons) {
        assert.ok(button.width >= 24 && button.height >= 24, `${label}: ${JSON.stringify(button)}`);
        assert.ok(button.left >= steppers.cell.left && button.right <= steppers.cell.right
          && button.top >= steppers.cell.top && button.bottom <= steppers.cell.bottom, `${label}: ${JSON.stringify(steppers)}`);
      }
    }
  });

  test('a chosen row shows its actions without the pointer on it; another row does not', async () => {
    const box = await driver.findElement(By.css('input[aria-label="Grün auswählen"]'));
    await box.click();
    // The pointer rests on the page's heading, away from every row.
    await driver.actions().move({ origin: await driver.findElement(By.css('main h1')) }).perform();
    await driver.sleep(400);
    const opacities = async (label) => (await driver.executeScript(ACTIONS_OF, label)).buttons.map((b) => b.opacity);
    assert.deepEqual(await opacities('Grün'), ['1', '1', '1', '1']);
    assert.deepEqual(await opacities('Weiß'), ['0', '0', '0', '0']);
    await box.click();
  });

  test('"✎", "⚖", "⧉" and "🗑" stand side by side, centred, inside their cell, also in member rows', async () => {
    const check = async (label) => {
      await driver.actions().move({ origin: await cellOf(driver, label) }).perform();
      await driver.sleep(400);
      const { cell, buttons } = await driver.executeScript(ACTIONS_OF, label);
      assert.deepEqual(buttons.map((b) => b.text), ['✎', '⚖', '⧉', '🗑'], label);
      assert.deepEqual(buttons.map((b) => b.opacity), ['1', '1', '1', '1'], label);
      const [first, last] = [buttons[0], buttons.at(-1)];
      assert.ok(buttons.every((b) => Math.abs(b.top - first.top) < 1), `${label}: ${JSON.stringify(buttons)}`);
      assert.ok(buttons.every((b, i) => i === 0 || buttons[i - 1].right <= b.left), label);
      assert.ok(buttons.every((b) => b.left >= cell.left && b.right <= cell.right && b.top >= cell.top && b.bottom <= cell.bottom), label);
      const before = first.left - cell.left;
      const behind = cell.right - last.right;
      assert.ok(Math.abs(before - behind) <= 2, `${label}: not centred (${before} | ${behind})`);
    };
    await check('Grün');
    await driver.findElement(By.xpath('//button[normalize-space()="◫ Gruppieren"]')).click();
    await driver.findElement(By.xpath('//tr[contains(@class,"group-row")][contains(., "gemischt")]//button[normalize-space()="▶"]')).click();
    await driver.wait(until.elementLocated(By.css('tr.member-row')), 5000);
    await check('Schwarz B');
    await driver.findElement(By.xpath('//button[normalize-space()="☰ Liste"]')).click();
  });

  test('light swatches get a visible ring, dark ones none; "00AE42" is drawn green', async () => {
    for (const label of [LONG.name_en, 'Weiß', 'Hellgrau']) {
      const swatch = await driver.executeScript(SWATCH_OF, label);
      const ring = ringOf(swatch.shadow);
      assert.ok(ring && ring.spread >= 1, `${label}: ${swatch.shadow}`);
      assert.ok(contrastRatio(ring.colour, hex(swatch.surface)) >= 3, `${label}: ring ${ring.colour} on ${swatch.surface}`);
    }
    assert.equal(ringOf((await driver.executeScript(SWATCH_OF, 'Schwarz A')).shadow), null);
    assert.equal((await driver.executeScript(SWATCH_OF, 'Grün')).fill, 'rgb(0, 174, 66)');
  });

  test('rows are 64 and 58 px high, and 44 px in the compact density, which is kept', async () => {
    const heights = async () => [...new Set((await driver.executeScript(LAYOUT_OF_ROWS)).map((r) => `${r.kind} ${r.height}`))];
    assert.deepEqual(await heights(), ['spool 64']);
    await driver.findElement(By.xpath('//button[normalize-space()="◫ Gruppieren"]')).click();
    assert.deepEqual((await heights()).sort(), ['group 58', 'spool 64']);
    await driver.findElement(By.xpath('//button[normalize-space()="☰ Liste"]')).click();

    await chooseDensity(driver, 'Kompakt');
    const rows = await driver.executeScript(LAYOUT_OF_ROWS);
    assert.deepEqual([...new Set(rows.map((r) => r.height))], [44]);
    for (const row of rows) {
      // The colour names on one line, the fill text beside its bar.
      if (row.names.length === 2) {
        assert.ok(Math.abs(middle(row.names[0]) - middle(row.names[1])) < 4 && row.names[1].left >= row.names[0].right,
          JSON.stringify(row.names));
      }
      assert.ok(row.text.left >= row.track.right && Math.abs(middle(row.text) - middle(row.track)) < 6,
        JSON.stringify([row.track, row.text]));
    }
    const report = await driver.executeScript(CELL_REPORT);
    assert.deepEqual(report.overflowing, []);
    await pictureOfWindow(driver, window.windowId, join(SHOTS, 'material-compact.png'));

    await driver.findElement(By.xpath('//button[normalize-space()="◫ Gruppieren"]')).click();
    assert.deepEqual([...new Set((await driver.executeScript(LAYOUT_OF_ROWS)).map((r) => r.height))], [44]);
    await driver.findElement(By.xpath('//button[normalize-space()="☰ Liste"]')).click();

    const stored = JSON.parse(readFileSync(join(window.profile.dataDir, 'settings.json'), 'utf8'));
    assert.equal(stored.tables.material.density, 'compact');
    await driver.findElement(By.xpath("//nav//button[normalize-space()='Übersicht']")).click();
    await showMaterial(driver);
    await driver.wait(async () => (await driver.executeScript(LAYOUT_OF_ROWS))[0].height === 44, 5000, 'the density was not kept');
    await chooseDensity(driver, 'Komfortabel');
  });

  test('the purchase date reads 15.12.2026, is chosen in the page\'s calendar and stored ISO', async () => {
    await cellOf(driver, LONG.name_en).then((cell) => cell.click());
    const field = await driver.wait(until.elementLocated(By.id('spool-purchase-date')), 5000);
    assert.equal(await field.getAttribute('value'), '15.12.2026');
    await driver.findElement(By.css('button[aria-label="Kalender öffnen"]')).click();
    const calendar = await driver.findElement(By.css('[role="group"][aria-label="Kalender"]'));
    assert.equal(await calendar.findElement(By.css('.calendar-month')).getText(), 'Dezember 2026');
    assert.equal(await calendar.findElement(By.css('button[aria-label="15.12.2026"]')).getAttribute('aria-pressed'), 'true');
    await pictureOfWindow(driver, window.windowId, join(SHOTS, 'editor-calendar.png'));
    await calendar.findElement(By.css('button[aria-label="Nächster Monat"]')).click();
    await calendar.findElement(By.css('button[aria-label="08.01.2027"]')).click();
    assert.equal(await field.getAttribute('value'), '08.01.2027');
    await field.clear();
    await field.sendKeys('0102');
    assert.equal(await field.getAttribute('value'), '01.02');
    await field.sendKeys('2027');
    assert.equal(await field.getAttribute('value'), '01.02.2027');
    await driver.findElement(By.xpath('//button[normalize-space()="Speichern"]')).click();
    await driver.wait(async () => (await driver.findElements(By.id('spool-purchase-date'))).length === 0, 10000,
      'the editor stayed open');
    const { value: spools } = await bridge(driver, { op: 'invoke', command: 'get_spools', args: {} });
    const saved = spools.find((s) => s.name_en === LONG.name_en);
    assert.equal(saved.purchase_date, '2027-02-01');
    assert.deepEqual([saved.in_stock_spools, saved.in_stock_refills], [999, 999]);
  });

  test('Ctrl+N opens "Neue Spule" from any page; "/" puts the cursor into the page\'s filter', async () => {
    await driver.executeScript(`window.__slash = [];
      window.addEventListener('keydown', (event) => { if (event.key === '/') window.__slash.push(event.defaultPrevented); });`);
    const ansicht = await driver.findElement(By.xpath('//button[normalize-space()="👁 Ansicht"]'));
    await driver.executeScript('arguments[0].focus()', ansicht);
    await driver.actions().sendKeys('/').perform();
    assert.deepEqual(await driver.executeScript('return window.__slash'), [true]);
    assert.equal(await driver.executeScript('return document.activeElement.hasAttribute("data-page-filter")'), true);
    assert.equal(await driver.executeScript('return document.activeElement.value'), '');

    for (const page of ['Material', 'Übersicht']) {
      await driver.findElement(By.xpath(`//nav//button[normalize-space()='${page}']`)).click();
      await driver.actions().keyDown(Key.CONTROL).sendKeys('n').keyUp(Key.CONTROL).perform();
      await driver.wait(until.elementLocated(By.xpath('//h2[normalize-space()="Neue Spule hinzufügen"]')), 5000, page);
      await driver.actions().sendKeys(Key.ESCAPE).perform();
      await driver.wait(async () => (await driver.findElements(By.id('spool-editor-title'))).length === 0, 5000);
    }
  });

  test('Shift+Tab from the keyboard is held by the shortcut rules like any other suppressed key; Tab moves on', async () => {
    await showMaterial(driver);
    await driver.executeScript(`window.__tabs = [];
      window.addEventListener('keydown', (event) => { if (event.code === 'Tab') window.__tabs.push(
        { shift: event.shiftKey, prevented: event.defaultPrevented, on: document.activeElement.textContent.trim() }); });
      [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '◫ Gruppieren').focus();`);
    await keysTo(window.windowId, 'shift+Tab');
    await driver.wait(async () => (await driver.executeScript('return window.__tabs.length')) === 1, 5000, 'no Shift+Tab arrived');
    assert.equal(await driver.executeScript('return document.activeElement.textContent.trim()'), '◫ Gruppieren');
    await keysTo(window.windowId, 'Tab');
    await driver.wait(async () => (await driver.executeScript('return window.__tabs.length')) === 2, 5000, 'no Tab arrived');
    const tabs = await driver.executeScript('return window.__tabs');
    assert.deepEqual(tabs.map(({ shift, prevented }) => ({ shift, prevented })), [
      { shift: true, prevented: true },
      { shift: false, prevented: false },
    ]);
    assert.notEqual(await driver.executeScript('return document.activeElement.textContent.trim()'), '◫ Gruppieren');
  });
});

describe('what a user sees in the dark window', () => {
  let window;
  let driver;
  before(async () => {
    // GTK's dark variant for the app process: WebKitGTK then answers
    // prefers-color-scheme: dark, as it does under a dark desktop theme.
    window = await openWindow({ GTK_THEME: 'Adwaita:dark' });
    driver = window.driver;
  });
  after(() => window?.close());

  const colours = (selector) => driver.executeScript(`
    const element = document.querySelector(arguments[0]);
    const style = getComputedStyle(element);
    return { background: style.backgroundColor, text: style.color };`, selector);

  test('the material page is drawn in the dark palette with readable text and rings by contrast', async () => {
    assert.equal(await driver.executeScript('return matchMedia("(prefers-color-scheme: dark)").matches'), true);
    await showMaterial(driver);
    await pictureOfWindow(driver, window.windowId, join(SHOTS, 'material-dark.png'));
    assert.equal((await colours('body')).background, 'rgb(17, 24, 39)');
    const table = await colours('.material-table');
    assert.equal(table.background, 'rgb(31, 41, 55)');
    const label = await colours('.material-table tbody td.cell-label strong');
    assert.ok(contrastRatio(hex(label.text), hex(table.background)) >= 7, JSON.stringify(label));
    const badge = await colours('.material-table tbody .material-badge');
    assert.ok(contrastRatio(hex(badge.text), hex(badge.background)) >= 4.5, JSON.stringify(badge));
    const nameDe = await colours('.material-table tbody .color-name-de');
    assert.ok(contrastRatio(hex(nameDe.text), hex(table.background)) >= 4.5, JSON.stringify(nameDe));

    const black = await driver.executeScript(SWATCH_OF, 'Schwarz A');
    const ring = ringOf(black.shadow);
    assert.ok(ring && ring.spread >= 1 && contrastRatio(ring.colour, hex(black.surface)) >= 3, black.shadow);
    assert.equal(ringOf((await driver.executeScript(SWATCH_OF, LONG.name_en)).shadow), null);
    assert.deepEqual((await driver.executeScript(CELL_REPORT)).overflowing, []);
  });

  test('tick boxes are drawn dark, a ticked one in the accent colour', async () => {
    const selector = 'input[aria-label="Grün auswählen"]';
    const unticked = await colours(selector);
    assert.equal(unticked.background, 'rgb(17, 24, 39)');
    await driver.findElement(By.css(selector)).click();
    assert.equal((await colours(selector)).background, 'rgb(59, 130, 246)');
    await driver.findElement(By.css(selector)).click();
  });

  test('the editor, its calendar and the template picker are dark too', async () => {
    await driver.findElement(By.xpath('//button[normalize-space()="+ Neue Spule"]')).click();
    await driver.wait(until.elementLocated(By.id('spool-editor-title')), 5000);
    const dialog = await colours('.spool-editor');
    assert.equal(dialog.background, 'rgb(31, 41, 55)');
    assert.ok(contrastRatio(hex(dialog.text), hex(dialog.background)) >= 7, JSON.stringify(dialog));
    const field = await colours('#spool-manufacturer');
    assert.equal(field.background, 'rgb(17, 24, 39)');
    assert.ok(contrastRatio(hex(field.text), hex(field.background)) >= 7, JSON.stringify(field));
    assert.equal((await colours('.spool-editor-body')).background, 'rgb(24, 33, 47)');

    await driver.findElement(By.css('button[aria-label="Kalender öffnen"]')).click();
    const calendar = await colours('.calendar');
    assert.equal(calendar.background, 'rgb(31, 41, 55)');
    await pictureOfWindow(driver, window.windowId, join(SHOTS, 'editor-dark.png'));
    // The first Escape closes only the calendar.
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await driver.findElements(By.css('.calendar'))).length === 0, 5000);
    assert.equal((await driver.findElements(By.id('spool-editor-title'))).length, 1);

    await driver.findElement(By.xpath('//button[normalize-space()="Vorlage auswählen"]')).click();
    await driver.wait(until.elementLocated(By.css('.template-picker')), 5000);
    const picker = await colours('.template-picker');
    assert.equal(picker.background, 'rgb(31, 41, 55)');
    assert.ok(contrastRatio(hex(picker.text), hex(picker.background)) >= 7, JSON.stringify(picker));
    await pictureOfWindow(driver, window.windowId, join(SHOTS, 'picker-dark.png'));
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await driver.findElements(By.id('spool-editor-title'))).length === 0, 5000);
  });

  test('the settings page and the dashboard follow', async () => {
    await driver.findElement(By.xpath("//nav//button[normalize-space()='Einstellungen']")).click();
    await driver.wait(until.elementLocated(By.css('.settings-page')), 5000);
    const settings = await colours('.settings-page');
    assert.equal(settings.background, 'rgb(31, 41, 55)');
    assert.ok(contrastRatio(hex(settings.text), hex(settings.background)) >= 7);
    await driver.findElement(By.xpath("//nav//button[normalize-space()='Übersicht']")).click();
    const card = await colours('.dashboard-card');
    assert.equal(card.background, 'rgb(31, 41, 55)');
  });
});
