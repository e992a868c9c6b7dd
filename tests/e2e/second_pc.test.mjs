// A second PC's window works on the inventory another PC serves: one data
// folder serves on loopback (`trolvin serve`), a window of another data folder
// connects with the pairing link, sees and changes the served spools (read
// back on the serving side with `trolvin call`), shows what only the owner
// does as such, prints labels with the serving PC's link, a lost connection with its retry, and with "Trennen" shows
// its own inventory again.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { againWhenStale, callCommand, goToPage, makeProfile, seedSpools, serveOnLoopback, startWindow, waitForNoDialog, waitForNone } from './harness.mjs';

const CELL = (text) => By.xpath(`//tr//td[normalize-space(.)="${text}"]`);

describe('a second PC on the served inventory', () => {
  let serving;
  let server;
  let second;
  let app;
  let driver;
  let served;
  let pairUrl;
  let token;

  before(async () => {
    serving = makeProfile();
    second = makeProfile();
    [served] = await seedSpools(serving, [{ manufacturer: 'Werkstatthersteller', location: 'Regal 1' }]);
    await seedSpools(second, [{ manufacturer: 'Eigenhersteller', location: 'Schublade' }]);
    server = await serveOnLoopback(serving);
    // Made once the server listens: the link carries its loopback address and port.
    ({ pair_url: pairUrl, token } = await callCommand(serving, 'create_device_token', { name: 'Garagen-PC', access: 'write' }));
    app = await startWindow(second);
    driver = app.driver;
  });

  async function stopServer() {
    if (!server || server.child.exitCode !== null) return;
    const ended = new Promise((done) => server.child.once('exit', done));
    server.child.kill('SIGTERM');
    await ended;
  }

  after(async () => {
    await app?.stop();
    await stopServer();
    serving?.remove();
    second?.remove();
  });

  test('connects with the pairing link and works on the served spools', async () => {
    await goToPage(driver, 'Einstellungen');
    await driver.wait(until.elementLocated(By.xpath('//button[normalize-space(.)="Mit Inventar im Netzwerk verbinden"]')), 10000).click();
    const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
    // No avahi daemon runs here: the list says so, and the link alone connects.
    await driver.wait(until.elementLocated(By.xpath('//*[contains(@class,"inventory-found")]//p[contains(., "(mDNS) ist hier nicht verfügbar")]')), 10000);
    await dialog.findElement(By.id('inventory-link')).sendKeys(pairUrl);
    await dialog.findElement(By.xpath('.//button[normalize-space(.)="Verbinden"]')).click();
    await waitForNoDialog(driver, 'the connect dialog stayed open');
    const banner = await driver.wait(until.elementLocated(By.css('.inventory-banner')), 10000);
    assert.equal(await banner.findElement(By.css('.inventory-banner-text')).getText(), 'Inventar auf 127.0.0.1');
    // What only the owner does is shown as such, not asked for: backups, export
    // and import, the background service, sharing.
    const ownerOnly = await driver.wait(async () => {
      const shown = await driver.findElements(By.css('.owner-only'));
      return shown.length === 4 && shown;
    }, 10000, 'the owner-only sections');
    assert.equal(await ownerOnly[0].getText(), 'Nur am PC, dem das Inventar gehört (127.0.0.1).');
    // Adding printers is hidden here: the hint says what holds instead.
    const printersHint = await driver.findElement(By.xpath('//section[h2[normalize-space(.)="🖨️ Drucker"]]//p[contains(@class,"small")]'));
    assert.equal(
      await printersHint.getText(),
      'Die Drucker des Inventars auf 127.0.0.1 siehst du auf der Seite „Drucker“ und belegst dort ihre Slots. Hinzufügen und verbinden kann man Drucker nur an jenem PC.',
    );

    await goToPage(driver, 'Material');
    await driver.wait(until.elementLocated(CELL('Werkstatthersteller')), 10000).click();
    const editor = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
    const place = await editor.findElement(By.id('spool-location'));
    await place.clear();
    await place.sendKeys('Garage 2');
    await editor.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the editor did not close after saving');
    assert.equal((await driver.findElements(CELL('Eigenhersteller'))).length, 0, 'its own spool shown on the served inventory');

    const changed = await callCommand(serving, 'get_spool', { id: served.id });
    assert.equal(changed.location, 'Garage 2');
    // The second PC's own inventory is untouched; its token is in no file but the private one.
    const own = await callCommand(second, 'get_spools');
    assert.deepEqual(own.map((spool) => spool.location), ['Schublade']);
    assert.equal(readFileSync(join(second.dataDir, 'trolvin.db')).includes(token), false);
    assert.equal(statSync(join(second.dataDir, 'inventory-connection.json')).mode & 0o777, 0o600);
  });

  test("labels printed here carry the serving PC's phone link", async () => {
    await driver.wait(until.elementLocated(By.css('input[aria-label="alle auswählen"]')), 10000).click();
    const printButton = await driver.wait(until.elementLocated(By.xpath('//button[normalize-space(.)="🏷 Etiketten drucken (1)"]')), 5000);
    await driver.findElement(By.xpath('//button[normalize-space(.)="Weitere ▾"]')).click();
    await printButton.click();
    await driver.wait(until.elementLocated(By.css(`svg.label-qr[aria-label="https://127.0.0.1:${server.port}/s/${served.id}"]`)), 10000);
    await driver.findElement(By.xpath('//div[@role="dialog"]//button[normalize-space(.)="Schließen"]')).click();
    await waitForNoDialog(driver, 'the label sheet stayed open');
  });

  test('a server gone shows the connection as lost, and "Erneut versuchen" goes on once it is back', async () => {
    await stopServer();
    await goToPage(driver, 'Übersicht');
    const banner = await driver.wait(until.elementLocated(By.css('.inventory-banner-lost')), 20000, 'the loss was not shown');
    assert.match(await banner.getText(), /Verbindung verloren: Keine Verbindung zu 127\.0\.0\.1/);
    server = await serveOnLoopback(serving, server.port);
    await banner.findElement(By.xpath('.//button[normalize-space(.)="Erneut versuchen"]')).click();
    await waitForNone(driver, By.css('.inventory-banner-lost'), 'the retry did not reconnect', 20000);
    assert.equal(await driver.findElement(By.css('.inventory-banner-text')).getText(), 'Inventar auf 127.0.0.1');
  });

  test('a new start of the window works on the served inventory again', async () => {
    await app.stop();
    app = await startWindow(second);
    driver = app.driver;
    const banner = await driver.wait(until.elementLocated(By.css('.inventory-banner-text')), 10000);
    assert.equal(await banner.getText(), 'Inventar auf 127.0.0.1');
    await goToPage(driver, 'Material');
    await driver.wait(until.elementLocated(CELL('Werkstatthersteller')), 10000);
  });

  test('"Trennen" shows its own inventory again', async () => {
    await againWhenStale(() => driver.findElement(By.xpath('//*[contains(@class,"inventory-banner")]//button[normalize-space(.)="Trennen"]')).click());
    await waitForNone(driver, By.css('.inventory-banner'), 'the strip stayed');
    await goToPage(driver, 'Material');
    await driver.wait(until.elementLocated(CELL('Eigenhersteller')), 10000);
    assert.equal(await againWhenStale(async () => (await driver.findElements(CELL('Werkstatthersteller'))).length), 0);
    assert.throws(() => statSync(join(second.dataDir, 'inventory-connection.json')), /ENOENT/);
  });
});
