// Places on the material page in the real window: one click on a place keeps
// its spools (the filter's Escape shows every place again), and the grouped
// view gathers the spools by place beside the grouping by filament, the
// header still on one line at 1280 px.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { goToPage, makeProfile, materialCountText, seedSpools, startWindow } from './harness.mjs';

describe('places on the material page', () => {
  let profile;
  let app;
  let driver;
  before(async () => {
    profile = makeProfile();
    await seedSpools(profile, [
      { name_en: 'Rot', location: 'Keller', weight_remaining: 300 },
      { name_en: 'Blau', location: 'Regal 1', type: 'PETG' },
      { name_en: 'Grün', location: 'Keller', type: 'PETG', weight_remaining: 450 },
      { name_en: 'Weiß', location: '' },
    ]);
    app = await startWindow(profile);
    driver = app.driver;
    await driver.manage().window().setRect({ width: 1280, height: 900 });
    await goToPage(driver, 'Material');
    await driver.wait(until.elementLocated(By.css('.material-header')), 10000);
    await driver.wait(async () => (await materialCountText(driver)) === '4 von 4 Spulen', 10000, 'the spools were not shown');
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  // The first data cell of every body row, top to bottom.
  const firstCells = () =>
    driver.executeScript(`return [...document.querySelectorAll('tbody tr')].map((row) => row.cells[1].textContent.trim());`);
  const rowOf = (label) => driver.findElement(By.xpath(`//tbody//tr[.//td[2][normalize-space(.)="${label}"]]`));

  test('a click on a place keeps its spools and opens nothing; Escape in the filter shows every place', async () => {
    await (await rowOf('Rot')).findElement(By.css('.place-link')).click();
    await driver.wait(async () => (await materialCountText(driver)) === '2 von 4 Spulen', 10000, 'the place did not filter');
    assert.deepEqual(await firstCells(), ['Grün', 'Rot']);
    assert.equal(await driver.executeScript(`return document.querySelector('.place-filter-text').textContent;`), 'Ort: Keller');
    assert.ok(await driver.findElement(By.css('.place-filter-clear')).isDisplayed(), 'no way to clear the place');
    assert.equal((await driver.findElements(By.css('[role="dialog"]'))).length, 0, 'the click opened the editor');

    await driver.findElement(By.css('[data-page-filter]')).sendKeys(Key.ESCAPE);
    await driver.wait(async () => (await materialCountText(driver)) === '4 von 4 Spulen', 10000, 'Escape kept the place');
    assert.equal((await driver.findElements(By.css('.place-filter'))).length, 0);
  });

  test('grouped by place: one row per place and one for the spools without, opened to their members', async () => {
    await driver.findElement(By.xpath('//button[normalize-space(.)="◫ Gruppieren"]')).click();
    const choice = await driver.wait(until.elementLocated(By.css('select[aria-label="Gruppieren nach"]')), 10000);
    assert.equal(await choice.getAttribute('value'), 'filament');
    await choice.findElement(By.css('option[value="place"]')).click();
    await driver.wait(
      async () => JSON.stringify(await firstCells()) === JSON.stringify(['Regal 1 1 Spule', 'Keller 2 Spulen', 'ohne Ort 1 Spule']),
      10000,
      'the places were not grouped',
    ).catch(async (error) => {
      error.message += ` (drawn: ${JSON.stringify(await firstCells())})`;
      throw error;
    });
    // The choice sits on the header's one line with everything else.
    const header = await driver.executeScript(`
      const header = document.querySelector('.material-header');
      const title = header.querySelector('h1').getBoundingClientRect();
      return [...header.querySelectorAll('button, select')].filter((part) => part.getClientRects().length > 0).map((part) => {
        const r = part.getBoundingClientRect();
        return { text: part.textContent.trim().slice(0, 20), beside: r.top < title.bottom && r.bottom > title.top, inside: r.right <= window.innerWidth };
      });`);
    for (const part of header) assert.ok(part.beside && part.inside, `${part.text} is off the header's line: ${JSON.stringify(header)}`);

    await (await rowOf('Keller 2 Spulen')).findElement(By.css('.expand-toggle')).click();
    await driver.wait(async () => (await firstCells()).length === 5, 10000, 'the place did not open');
    assert.deepEqual(await firstCells(), ['Regal 1 1 Spule', 'Keller 2 Spulen', 'Grün', 'Rot', 'ohne Ort 1 Spule']);
    // Its members show their own material; the group row of a place has none.
    const materialOf = async (label) => driver.executeScript('return arguments[0].cells[3].textContent.trim();', await rowOf(label));
    assert.equal(await materialOf('Grün'), 'PETG');
    assert.equal(await materialOf('Keller 2 Spulen'), '');

    // The place in a group row filters too.
    await (await rowOf('Regal 1 1 Spule')).findElement(By.css('.place-link')).click();
    await driver.wait(async () => (await materialCountText(driver)) === '1 von 4 Spulen', 10000, 'the group row\'s place did not filter');
    assert.deepEqual(await firstCells(), ['Regal 1 1 Spule']);
  });
});
