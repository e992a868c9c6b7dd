import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { bridge, makeProfile, seedSpools, startWindow } from './harness.mjs';

const GREEN = { color: '#00AE42', color_name_en: 'Green', color_name_de: 'Grün' };

describe('finding and restocking on the material page', () => {
  let profile;
  let app;
  let driver;
  let seeded;
  before(async () => {
    profile = makeProfile();
    seeded = await seedSpools(profile, [
      // 152.2 + 304.4 is 456.59999999999997 in binary.
      { name_en: 'Grüne Rolle', location: 'Regal 1', weight_remaining: 152.2, ...GREEN },
      { name_en: 'Zweite Grüne', location: 'Keller', weight_remaining: 304.4, ...GREEN },
      { name_en: 'Weiße', manufacturer: 'Extrudr', type: 'PETG', color: '#FFFFFF', color_name_en: 'White', color_name_de: 'Weiß' },
      { name_en: 'Schwarze', location: 'Regal 2' },
    ]);
    // Printing writes this PDF instead of showing the dialog (only under WebDriver).
    profile.env.TROLVIN_PRINT_TO_FILE = join(profile.root, 'labels.pdf');
    app = await startWindow(profile);
    driver = app.driver;
    await driver.findElement(By.xpath('//nav//button[normalize-space(.)="Material"]')).click();
    await driver.wait(until.elementLocated(By.css('[data-page-filter]')), 10000);
    await driver.wait(async () => (await labels()).length === 4, 10000, 'the four spools were not listed');
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const filterField = () => driver.findElement(By.css('[data-page-filter]'));
  async function labels() {
    const cells = await driver.findElements(By.css('tbody .spool-row .cell-label'));
    return Promise.all(cells.map(async (cell) => (await cell.getAttribute('textContent')).trim()));
  }
  const rowOf = (label) => driver.findElement(By.xpath(`//tbody//tr[contains(@class,"spool-row")][.//td[1+1][normalize-space(.)="${label}"]]`));
  const stored = async (id) => {
    const { value } = await bridge(driver, { op: 'invoke', command: 'get_spools', args: {} });
    return value.find((spool) => spool.id === id);
  };
  const dialog = () => driver.findElements(By.css('[role="dialog"]'));
  const closeEditor = async () => {
    await driver.findElement(By.xpath('//div[@role="dialog"]//button[normalize-space(.)="Abbrechen"]')).click();
    await driver.wait(async () => (await dialog()).length === 0, 5000);
  };

  test('typing a filter shows only the matching rows and the count; Escape clears it', async () => {
    await filterField().sendKeys('grun');
    await driver.wait(async () => (await labels()).length === 2, 5000, 'the filter did not narrow the rows');
    assert.deepEqual((await labels()).sort(), ['Grüne Rolle', 'Zweite Grüne']);
    assert.equal(await driver.findElement(By.css('.material-filter-count')).getText(), '2 von 4 Spulen');
    await filterField().sendKeys(' keller');
    await driver.wait(async () => (await labels()).length === 1, 5000);
    assert.deepEqual(await labels(), ['Zweite Grüne']);
    await filterField().sendKeys(Key.ESCAPE);
    await driver.wait(async () => (await labels()).length === 4, 5000, 'Escape did not clear the filter');
    assert.equal(await filterField().getAttribute('value'), '');
  });

  test('a typed trolvin:spool:<id> opens that spool', async () => {
    const white = seeded[2];
    await filterField().sendKeys(`trolvin:spool:${white.id}`, Key.ENTER);
    await driver.wait(async () => (await dialog()).length === 1, 5000,
      `the scanned label opened nothing (field: ${await filterField().getAttribute('value')}, ids: ${seeded.map((s) => s.id)})`);
    assert.equal(await driver.findElement(By.id('spool-label')).getAttribute('value'), 'Weiße');
    await closeEditor();
    assert.equal(await filterField().getAttribute('value'), '');
  });

  test('+ and − in the stock cell and the editor\'s counts are stored', async () => {
    const black = seeded[3];
    await driver.actions().move({ origin: await (await rowOf('Schwarze')).findElement(By.css('.cell-label')) }).perform();
    await (await rowOf('Schwarze')).findElement(By.css('button[aria-label="Eine Spule mehr"]')).click();
    await driver.wait(async () => (await stored(black.id)).in_stock_spools === 2, 5000, '+ was not stored');
    assert.equal((await dialog()).length, 0, '+ opened the editor');
    await (await rowOf('Schwarze')).findElement(By.css('button[aria-label="Eine Spule mehr"]')).click();
    await (await rowOf('Schwarze')).findElement(By.css('button[aria-label="Eine Spule weniger"]')).click();
    await driver.wait(async () => (await stored(black.id)).in_stock_spools === 2, 5000);

    await (await rowOf('Schwarze')).findElement(By.css('.cell-label')).click();
    await driver.wait(async () => (await dialog()).length === 1, 5000);
    const refills = driver.findElement(By.id('spool-stock-refills'));
    await refills.clear();
    await refills.sendKeys('3');
    await driver.findElement(By.xpath('//div[@role="dialog"]//button[normalize-space(.)="Speichern"]')).click();
    await driver.wait(async () => (await dialog()).length === 0, 5000, 'the editor did not close');
    const after = await stored(black.id);
    assert.deepEqual([after.in_stock_spools, after.in_stock_refills], [2, 3]);
  });

  test('a minimum set on the group row puts the filament on the restock list and the dashboard card', async () => {
    await driver.findElement(By.xpath('//button[normalize-space(.)="◫ Gruppieren"]')).click();
    const greenGroup = await driver.findElement(By.xpath('//tbody//tr[contains(@class,"group-row")][.//*[normalize-space(.)="Grün"]]'));
    assert.equal(await greenGroup.findElement(By.css('.fill-text')).getAttribute('textContent'), '456.6g (23%)');
    const field = await greenGroup.findElement(By.css('input[aria-label="Mindestbestand"]'));
    await field.sendKeys('5', Key.ENTER);
    const restockButton = By.xpath('//button[normalize-space(.)="🛒 Nachkaufen (1)"]');
    await driver.wait(until.elementLocated(restockButton), 5000, 'the restock count did not become 1');
    await driver.findElement(restockButton).click();
    const entry = await driver.findElement(By.css('.restock-panel .restock-entry')).getText();
    assert.match(entry, /^3 ×\s+Bambu Lab PLA Green \/ Grün\s+Bestand 2 \/ Minimum 5$/);
    await driver.findElement(By.xpath('//button[normalize-space(.)="☰ Liste"]')).click();

    await driver.findElement(By.xpath('//nav//button[normalize-space(.)="Übersicht"]')).click();
    const card = By.css('.dashboard-card[aria-label="Nachkaufen: 1"]');
    await driver.wait(until.elementLocated(card), 10000, 'the dashboard card did not count 1');
    assert.match(await driver.findElement(card).getAttribute('textContent'), /^Nachkaufen1\s*3 × Bambu Lab PLA Green \/ Grün \(Bestand 2, Minimum 5\)$/);
    await driver.findElement(card).click();
    await driver.wait(until.elementLocated(By.css('[data-page-filter]')), 10000);
    await driver.wait(async () => (await labels()).length === 4, 10000);
  });

  test('"Duplizieren" stores a full copy and opens it in the editor', async () => {
    const white = seeded[2];
    await driver.actions().move({ origin: await (await rowOf('Weiße')).findElement(By.css('.cell-label')) }).perform();
    await (await rowOf('Weiße')).findElement(By.css('button[aria-label="Duplizieren"]')).click();
    await driver.wait(async () => (await dialog()).length === 1, 5000, 'the copy was not opened');
    assert.equal(await driver.findElement(By.id('spool-label')).getAttribute('value'), 'PETG #2');
    await closeEditor();
    const { value: spools } = await bridge(driver, { op: 'invoke', command: 'get_spools', args: {} });
    const copy = spools.find((spool) => spool.name_en === 'PETG #2');
    assert.ok(copy && copy.id !== white.id, 'no copy stored');
    assert.equal(copy.weight_remaining, copy.weight_total);
    assert.deepEqual([copy.manufacturer, copy.type, copy.color_name_de], ['Extrudr', 'PETG', 'Weiß']);
    await driver.wait(async () => (await labels()).includes('PETG #2'), 5000);
  });

  test('printed labels carry QR codes that decode back to the spool ids', async () => {
    await driver.findElement(By.css('input[aria-label="alle auswählen"]')).click();
    const { value: spools } = await bridge(driver, { op: 'invoke', command: 'get_spools', args: {} });
    const printButton = By.xpath(`//button[normalize-space(.)="🏷 Etiketten drucken (${spools.length})"]`);
    await driver.wait(until.elementLocated(printButton), 5000, 'not every spool was chosen');
    await driver.findElement(By.xpath('//button[normalize-space(.)="Weitere ▾"]')).click();
    await driver.findElement(printButton).click();
    await driver.findElement(By.xpath('//div[@role="dialog"]//button[normalize-space(.)="A4 3 × 8"]')).click();
    await driver.findElement(By.xpath('//div[@role="dialog"]//button[normalize-space(.)="Drucken"]')).click();

    const pdf = profile.env.TROLVIN_PRINT_TO_FILE;
    let size = -1;
    await driver.wait(async () => {
      if (!existsSync(pdf)) return false;
      const now = statSync(pdf).size;
      const settled = now > 0 && now === size;
      size = now;
      return settled;
    }, 30000, 'no PDF was printed');
    const run = promisify(execFile);
    const pages = join(profile.root, 'page');
    await run('pdftoppm', ['-r', '300', '-png', pdf, pages]);
    const images = readdirSync(profile.root).filter((name) => name.startsWith('page') && name.endsWith('.png'));
    assert.equal(images.length, 1, `one A4 sheet expected: ${images}`);
    const { stdout } = await run('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Sqrcode.enable', ...images.map((name) => join(profile.root, name))]);
    const decoded = stdout.trim().split('\n').sort();
    assert.deepEqual(decoded, spools.map((spool) => `trolvin:spool:${spool.id}`).sort());
    await driver.findElement(By.xpath('//div[@role="dialog"]//button[normalize-space(.)="Schließen"]')).click();
  });
});
