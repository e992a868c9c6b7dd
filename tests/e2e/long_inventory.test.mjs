// The material page of an inventory above the page's threshold (20,000
// spools): the backend answers the rows in view, and the page still scrolls
// to the end, sorts, filters and steps a stock as with a short list.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { callCommand, makeProfile, materialCountText, startWindow } from './harness.mjs';

const MAKERS = ['Bambu Lab', 'Extrudr', 'Polymaker', 'Prusament', 'eSun'];
const PLAIN = 20005;
// Beside the plain spools: three found by one word, whose weights add up
// to 456.59999999999997 in binary, and two labels that UTF-16 order sorts
// the other way round than UTF-8 bytes do.
const SPECIAL = [
  ['Zebra Filament', 'Zebra A', 152.2],
  ['Zebra Filament', 'Zebra B', 152.2],
  ['Zebra Filament', 'Zebra C', 152.2],
  ['Bambu Lab', 'Ω \uFFFD'],
  ['Bambu Lab', 'Ω \u{1F600}'],
];
const TOTAL = PLAIN + SPECIAL.length;

// Written in one transaction after `trolvin call` has made the database.
async function seedLongInventory(profile) {
  await callCommand(profile, 'greet', { name: 'e2e' });
  const text = (value) => `'${String(value).replaceAll("'", "''")}'`;
  const row = (maker, label, n, remaining = (n * 37) % 1001) =>
    `(${text(maker)}, ${text(label)}, 'PLA', '#000000', 'Black', 'Schwarz', '', 1.75, 1000, 250, ${remaining}, ` +
    `'Regal ${n % 3}', 1, 0)`;
  const rows = [];
  for (let n = 0; n < PLAIN; n += 1) rows.push(row(MAKERS[n % MAKERS.length], `Rolle ${String(n).padStart(5, '0')}`, n));
  SPECIAL.forEach(([maker, label, remaining], i) => rows.push(row(maker, label, i, remaining)));
  const sql = `BEGIN;\nINSERT INTO spools (manufacturer, name_en, material, color, color_name_en, color_name_de, colors, ` +
    `diameter, weight_total, weight_empty, weight_remaining, location, in_stock_spools, in_stock_refills) VALUES\n` +
    `${rows.join(',\n')};\nCOMMIT;\n`;
  execFileSync('sqlite3', [join(profile.dataDir, 'trolvin.db')], { input: sql });
}

describe('the material page of a long inventory', () => {
  let profile;
  let app;
  let driver;
  before(async () => {
    profile = makeProfile();
    await seedLongInventory(profile);
    app = await startWindow(profile);
    driver = app.driver;
    // The commands the page sends from here on, to tell which way it loads.
    await driver.executeScript(
      `const handler = window.webkit.messageHandlers.bridge;
       const post = handler.postMessage;
       window.sentCommands = [];
       handler.postMessage = (message) => {
         window.sentCommands.push(message?.command ?? message?.op);
         return post.call(handler, message);
       };`,
    );
    await driver.findElement(By.xpath('//nav//button[normalize-space(.)="Material"]')).click();
    await driver.wait(until.elementLocated(By.css('[data-page-filter]')), 10000);
    await driver.wait(async () => (await materialCountText(driver)) === `${TOTAL} von ${TOTAL} Spulen`, 15000, 'the counts were not shown');
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  // The labels of the drawn rows, top to bottom.
  const labels = () =>
    driver.executeScript(`return [...document.querySelectorAll('tbody .spool-row .cell-label')].map((cell) => cell.textContent.trim());`);
  // Scrolls the table's scrolling ancestor to its top or its end.
  const scrollTo = (where) =>
    driver.executeScript(
      `let node = document.querySelector('.material-table tbody').parentElement;
       while (node && !['auto', 'scroll'].includes(getComputedStyle(node).overflowY)) node = node.parentElement;
       const scroller = node ?? document.scrollingElement;
       scroller.scrollTop = arguments[0] === 'end' ? scroller.scrollHeight : 0;`,
      where,
    );
  const waitForLabels = (check, what) =>
    driver.wait(async () => check(await labels()), 15000, what).catch(async (error) => {
      error.message += ` (drawn: ${JSON.stringify((await labels()).slice(-5))})`;
      throw error;
    });

  test('the page asks for windows of rows, never for the whole list', async () => {
    const sent = await driver.executeScript('return window.sentCommands;');
    assert.ok(sent.includes('get_spool_rows'), `sent: ${sent}`);
    assert.ok(!sent.includes('get_spools'), `sent: ${sent}`);
  });

  test('the first rows by maker, and the last ones after scrolling to the end', async () => {
    // Bambu Lab first; its labels by bytes, as the list comes from the backend.
    await waitForLabels((shown) => shown[0] === 'Rolle 00000' && shown[1] === 'Rolle 00005', 'the first rows were not drawn');
    assert.ok((await labels()).length < 200, 'far more rows drawn than the view holds');
    await scrollTo('end');
    // Lower-case "eSun" after "Zebra Filament": the last spool of eSun ends the table.
    await waitForLabels((shown) => shown.at(-1) === 'Rolle 20004', 'the end of the table was not drawn');
    const shown = await labels();
    assert.deepEqual(shown.slice(-3), ['Rolle 19994', 'Rolle 19999', 'Rolle 20004']);
  });

  test('a sort by label keeps UTF-16 order at the end of the table', async () => {
    await driver.findElement(By.xpath('//thead//button[contains(normalize-space(.),"Spulen-Label")]')).click();
    await scrollTo('end');
    await waitForLabels((shown) => shown.at(-1) === 'Ω \uFFFD', 'the label sort did not reach the end');
    assert.deepEqual((await labels()).slice(-5), ['Zebra A', 'Zebra B', 'Zebra C', 'Ω \u{1F600}', 'Ω \uFFFD']);
    await driver.findElement(By.xpath('//thead//button[contains(normalize-space(.),"Spulen-Label")]')).click();
    await scrollTo('top');
    await waitForLabels((shown) => shown[0] === 'Ω \uFFFD', 'the descending sort was not drawn');
    assert.deepEqual((await labels()).slice(0, 3), ['Ω \uFFFD', 'Ω \u{1F600}', 'Zebra C']);
  });

  test('a filter shows the matching rows and their count; a stock step shows at once', async () => {
    await driver.findElement(By.css('[data-page-filter]')).sendKeys('ZEBRA');
    await driver.wait(async () => (await materialCountText(driver)) === `3 von ${TOTAL} Spulen`, 15000, 'the filter count was not shown');
    await waitForLabels((shown) => shown.length === 3, 'the filter did not narrow the rows');
    assert.deepEqual(await labels(), ['Zebra C', 'Zebra B', 'Zebra A']);

    const row = driver.findElement(By.xpath('//tbody//tr[contains(@class,"spool-row")][.//td[2][normalize-space(.)="Zebra B"]]'));
    await row.findElement(By.css('button[aria-label="Eine Spule mehr"]')).click();
    await driver.wait(async () => {
      const cell = await driver.findElement(
        By.xpath('//tbody//tr[contains(@class,"spool-row")][.//td[2][normalize-space(.)="Zebra B"]]//span[@title="Spule"]'),
      );
      return (await cell.getText()).trim() === '2';
    }, 10000, 'the stock step was not shown');
    const { value } = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.bridge.postMessage({ op: 'invoke', command: 'get_spool_rows',
         args: { sort: { key: 'name_en', direction: 'asc' }, filter: 'zebra', offset: 0, limit: 5 } })
         .then((text) => done({ value: JSON.parse(text) }));`,
    );
    assert.deepEqual(value.rows.map((row) => [row.spool.name_en, row.spool.in_stock_spools]), [['Zebra A', 1], ['Zebra B', 2], ['Zebra C', 1]]);
  });

  // Every plain spool is black PLA: one group per maker. The groups come in
  // the order of their first spool by label, descending as the table is now.
  test('grouped: an opened group of 4,003 spools, scrolled through to the last groups', async () => {
    // The field emptied as a keystroke would: its value, then its input event.
    await driver.executeScript(
      `const field = document.querySelector('[data-page-filter]');
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
       field.dispatchEvent(new Event('input', { bubbles: true }));`,
    );
    await driver.wait(async () => (await materialCountText(driver)) === `${TOTAL} von ${TOTAL} Spulen`, 15000, 'the filter was not emptied');
    await driver.findElement(By.xpath('//button[normalize-space(.)="◫ Gruppieren"]')).click();
    await scrollTo('top');
    const groupMakers = () =>
      driver.executeScript(`return [...document.querySelectorAll('tbody tr.group-row')].map((row) => row.cells[2].textContent.trim());`);
    const makers = ['Bambu Lab', 'Zebra Filament', 'eSun', 'Prusament', 'Polymaker', 'Extrudr'];
    await driver.wait(async () => JSON.stringify(await groupMakers()) === JSON.stringify(makers), 15000, 'the groups were not drawn');
    // The backend's group row reads as the page's own would.
    const zebraWeight = await driver.executeScript(
      `return [...document.querySelectorAll('tbody tr.group-row')][1].querySelector('.fill-text').textContent;`,
    );
    assert.equal(zebraWeight, '456.6g (15%)');

    await driver.findElement(By.css('tbody tr.group-row .expand-toggle')).click();
    await waitForLabels((shown) => shown[0] === 'Ω \uFFFD' && shown[2] === 'Rolle 20000', 'the opened group showed no members');
    await scrollTo('end');
    await waitForLabels((shown) => shown.at(-1) === 'Rolle 00000', 'the end of the opened group was not drawn');
    assert.deepEqual((await labels()).slice(-2), ['Rolle 00005', 'Rolle 00000']);
    assert.deepEqual(await groupMakers(), makers.slice(1));
  });

  // Spool n of each kind is kept in "Regal {n % 3}". By label descending the
  // first spools are the two "Ω" ones (special 3 and 4: Regal 0, Regal 1),
  // then "Zebra C" (Regal 2).
  test('grouped by place: the backend gathers each place; a click on one keeps its spools', async () => {
    const groupLabels = () =>
      driver.executeScript(`return [...document.querySelectorAll('tbody tr.group-row')].map((row) => row.cells[1].textContent.trim());`);
    const choice = await driver.findElement(By.css('select[aria-label="Gruppieren nach"]'));
    await choice.findElement(By.css('option[value="place"]')).click();
    await scrollTo('top');
    const places = ['Regal 0 6671 Spulen', 'Regal 1 6670 Spulen', 'Regal 2 6669 Spulen'];
    await driver.wait(async () => JSON.stringify(await groupLabels()) === JSON.stringify(places), 15000, 'the places were not grouped')
      .catch(async (error) => {
        error.message += ` (drawn: ${JSON.stringify(await groupLabels())})`;
        throw error;
      });
    await driver.findElement(By.xpath('//tbody//tr[contains(@class,"group-row")][.//td[2][starts-with(normalize-space(.),"Regal 2")]]//button[contains(@class,"place-link")]')).click();
    await driver.wait(async () => (await materialCountText(driver)) === `6669 von ${TOTAL} Spulen`, 15000, 'the place did not filter');
    assert.deepEqual(await groupLabels(), ['Regal 2 6669 Spulen']);
    await driver.findElement(By.css('[data-page-filter]')).sendKeys(Key.ESCAPE);
    await driver.wait(async () => (await materialCountText(driver)) === `${TOTAL} von ${TOTAL} Spulen`, 15000, 'Escape kept the place');
  });
});
