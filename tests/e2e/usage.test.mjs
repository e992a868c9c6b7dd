// Usage in the real window: a print recorded against two spools lowers both,
// shows in "Drucke", "Protokoll" and the dashboard, and its deletion gives the
// grams back exactly; a weigh-in sets the remaining weight.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { findWindows, keysTo, waitFor } from './desktop.mjs';
import { callCommand, makeProfile, seedSpools, startWindow, waitForNoDialog } from './harness.mjs';

describe('usage: prints, the journal and weigh-ins', () => {
  let profile;
  let app;
  let driver;
  let red;
  let blue;
  before(async () => {
    profile = makeProfile();
    [red, blue] = await seedSpools(profile, [
      { name_en: 'Rot', color: '#C00000', color_name_de: 'Rot', weight_remaining: 812.5, price: 20, weight_empty: 250 },
      { name_en: 'Blau', color: '#0000C0', color_name_de: 'Blau', weight_remaining: 500, price: 25, weight_empty: 200 },
    ]);
    app = await startWindow(profile);
    driver = app.driver;
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const goTo = async (label) => {
    await driver.findElement(By.xpath(`//nav//button[normalize-space(.)="${label}"]`)).click();
    await driver.wait(async () => (await driver.findElement(By.css('nav .sidebar-item[aria-current="page"]')).getText()) === label, 15000);
  };
  const remaining = async () => {
    const spools = await callCommand(profile, 'get_spools');
    return Object.fromEntries(spools.map((spool) => [spool.name_en, spool.weight_remaining]));
  };
  const dialog = () => driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
  const field = (scope, label) => scope.findElement(By.css(`[aria-label="${label}"]`));
  const chooseSpool = async (scope, number, text) => {
    const chooser = await scope.findElement(By.css(`[role="combobox"][aria-label="Spule ${number}"]`));
    await chooser.sendKeys(text);
    const option = await driver.wait(
      until.elementLocated(By.xpath(`//ul[@aria-label="Spule ${number}: Treffer"]//li[@role="option"][contains(., "${text}")]`)),
      10000,
      `the option "${text}" for spool ${number}`,
    );
    await option.click();
  };

  test('a print against two spools lowers both, and shows in "Drucke", "Protokoll" and the dashboard', async () => {
    await goTo('Drucke');
    await driver.findElement(By.xpath('//button[normalize-space(.)="+ Druck erfassen"]')).click();
    const form = await dialog();
    await form.findElement(By.id('print-name')).sendKeys('Benchy');
    await chooseSpool(form, 1, 'Rot');
    await field(form, 'Gramm für Spule 1').sendKeys('34');
    await form.findElement(By.xpath('.//button[normalize-space(.)="+ Weitere Spule"]')).click();
    await chooseSpool(form, 2, 'Blau');
    await field(form, 'Gramm für Spule 2').sendKeys('12,5');
    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the print form to close');

    assert.deepEqual(await remaining(), { Rot: 778.5, Blau: 487.5 });
    const [print] = await callCommand(profile, 'get_prints', { limit: 1 });
    assert.equal(print.name, 'Benchy');
    assert.equal(print.grams, 46.5);
    assert.ok(Math.abs(print.cost - (34 * 0.02 + 12.5 * 0.025)) < 1e-9, String(print.cost));

    const row = await driver.wait(until.elementLocated(By.xpath('//tr[.//td[contains(@class,"print-name")][contains(., "Benchy")]]')), 10000, 'the print row');
    const rowText = await row.getText();
    assert.match(rowText, /46,5 g/);
    assert.match(rowText, /0,99/);

    await goTo('Protokoll');
    let seen = [];
    const sentences = await driver.wait(async () => {
      const cells = await driver.findElements(By.css('.journal-sentence'));
      seen = await Promise.all(cells.map((cell) => cell.getAttribute('textContent')));
      return seen.filter((text) => text.includes('Benchy')).length === 2 ? seen : null;
    }, 10000).catch(() => assert.fail(`the two usage events, among: ${seen.join(' | ')}`));
    assert.ok(sentences.includes('Verbraucht: 34 g für „Benchy“'), sentences.join(' | '));
    assert.ok(sentences.includes('Verbraucht: 12,5 g für „Benchy“'), sentences.join(' | '));

    await goTo('Übersicht');
    const lastPrint = await driver.wait(until.elementLocated(By.css('.last-print-name')), 10000, 'the last print');
    assert.equal(await lastPrint.getText(), 'Benchy');
    // The chart's figures, as screen readers get them: this week's grams by material.
    const week = await driver.wait(async () => {
      const cells = await driver.findElements(By.css('table[aria-label="Verbrauch je Woche und Material"] tbody tr:last-child td'));
      const texts = await Promise.all(cells.map((cell) => cell.getAttribute('textContent')));
      return texts.length ? texts : null;
    }, 10000, "this week's figures");
    assert.deepEqual(week, ['46,5 g']);
    // The pointer over this week's bar: the legend tells its grams in German.
    const plot = await driver.wait(until.elementLocated(By.css('[data-testid="usage-chart"] .u-over')), 10000, 'the chart');
    const { width } = await plot.getRect();
    await driver.actions().move({ origin: plot, x: Math.floor(width / 2 - width / 24), y: 0 }).perform();
    let legend = [];
    await driver.wait(async () => {
      const values = await driver.findElements(By.css('[data-testid="usage-chart"] .u-legend .u-value'));
      legend = await Promise.all(values.map((value) => value.getAttribute('textContent')));
      return legend.includes('46,5 g');
    }, 10000).catch(() => assert.fail(`the legend's figures: ${legend.join(' | ')}`));
    assert.match(legend[0], /^ab \d\d\.\d\d\.$/);
  });

  test('deleting the print gives both spools their grams back exactly', async () => {
    await goTo('Drucke');
    await driver.findElement(By.css('button[aria-label="„Benchy“ löschen"]')).click();
    const [pid] = app.appPids;
    const ask = (await waitFor(async () => {
      const found = await findWindows('Druck löschen', pid);
      return found.length ? found : null;
    }, 'the ask dialog')).at(-1);
    await keysTo(ask, 'Return');
    // The list is drawn anew meanwhile: a look during that may find a row going away.
    const printGone = async () => {
      try {
        return (await driver.findElements(By.xpath('//td[contains(@class,"print-name")][contains(., "Benchy")]'))).length === 0;
      } catch {
        return false;
      }
    };
    await driver.wait(printGone, 10000, 'the print to leave the list');
    assert.deepEqual(await remaining(), { Rot: 812.5, Blau: 500 });
  });

  test('a weigh-in from the material row sets the remaining weight', async () => {
    await goTo('Material');
    const label = await driver.wait(until.elementLocated(By.xpath('//td[contains(@class,"cell-label")][normalize-space(.)="Blau"]')), 10000);
    const row = await label.findElement(By.xpath('./ancestor::tr'));
    // The row's actions show while the pointer is over it.
    await driver.actions().move({ origin: label }).perform();
    await driver.sleep(400);
    await row.findElement(By.xpath('.//button[normalize-space(.)="⚖"]')).click();
    const weigh = await dialog();
    const gross = await weigh.findElement(By.id('weigh-gross'));
    await gross.sendKeys('650');
    await driver.wait(async () => (await weigh.findElement(By.css('output')).getText()) === '450 g', 5000);
    await gross.sendKeys(Key.ENTER);
    await waitForNoDialog(driver);
    assert.equal((await remaining()).Blau, 450);
    const [event] = await callCommand(profile, 'get_journal', { spool_id: blue.id, limit: 1 });
    assert.equal(event.kind, 'weighed');
    assert.equal(event.weight_after, 450);
    assert.ok(red.id !== blue.id);
  });

  test('a print entered afterwards shows in "Protokoll" at the time it ran, the time of entry in its tooltip', async () => {
    await goTo('Drucke');
    await driver.findElement(By.xpath('//button[normalize-space(.)="+ Druck erfassen"]')).click();
    const form = await dialog();
    await form.findElement(By.id('print-name')).sendKeys('Nachtrag');
    for (const [id, text] of [['print-date', '28.11.2026'], ['print-time', '19:45']]) {
      const input = await form.findElement(By.id(id));
      await input.clear();
      await input.sendKeys(text);
      assert.equal(await input.getAttribute('value'), text);
    }
    await chooseSpool(form, 1, 'Rot');
    await field(form, 'Gramm für Spule 1').sendKeys('5');
    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the print form to close').catch(async (error) => assert.fail(`${error.message}: ${await form.getText()}`));
    const [print] = await callCommand(profile, 'get_prints', { limit: 1 });
    assert.equal(print.printed_at, '2026-11-28T19:45');

    await goTo('Protokoll');
    const when = await driver.wait(
      until.elementLocated(By.xpath('//tr[.//td[contains(@class,"journal-sentence")][contains(., "„Nachtrag“")]]/td[contains(@class,"journal-when")]')),
      10000,
      'the usage event of the print entered afterwards',
    );
    assert.equal(await when.getAttribute('textContent'), '28.11.2026, 19:45');
    const [event] = await callCommand(profile, 'get_journal', { spool_id: red.id, kinds: ['used'], limit: 1 });
    const entered = new Date(event.at);
    const pad = (n) => String(n).padStart(2, '0');
    const enteredText = `${pad(entered.getDate())}.${pad(entered.getMonth() + 1)}.${entered.getFullYear()}, ${pad(entered.getHours())}:${pad(entered.getMinutes())}`;
    assert.equal(await when.getAttribute('title'), `Eingetragen: ${enteredText}`);
  });
});
