// A Klipper printer behind Moonraker in the real window, against the stand-in
// Moonraker on loopback: added through "Drucker" with its API key after
// "Verbindung testen", the spool of its tool chosen there, and a job the host
// completes recorded by the window's own link: the print in "Drucke" with the
// printer's name and the file's grams, the spool lowered.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { startMoonrakerStandIn } from './moonrakerStandIn.mjs';
import { callCommand, chooseSlotSpool, goToPage, makeProfile, seedSpools, startWindow, waitForNoDialog } from './harness.mjs';

const API_KEY = '9d2f6a41c3b84e0f9a7d5c3b1e2f4a6b';

describe('printers: a job of a Moonraker printer recorded by the window', () => {
  let profile;
  let host;
  let app;
  let driver;
  let orange;
  before(async () => {
    profile = makeProfile();
    [orange] = await seedSpools(profile, [{ name_en: 'Orange', type: 'PLA', color: '#FF8000', weight_total: 1000, weight_remaining: 1000 }]);
    host = await startMoonrakerStandIn(API_KEY);
    app = await startWindow(profile);
    driver = app.driver;
  });
  after(async () => {
    await app?.stop();
    await host?.stop();
    profile?.remove();
  });

  const dialog = () => driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
  const card = () =>
    driver.wait(until.elementLocated(By.xpath('//section[contains(@class,"printer-card")][.//h2[normalize-space(.)="Voron"]]')), 15000, 'the card of Voron');
  const waitForCard = (what, check, ms = 20000) =>
    driver.wait(async () => {
      try {
        return check(await (await card()).getText());
      } catch (error) {
        if (error.name === 'StaleElementReferenceError') return false;
        throw error;
      }
    }, ms, what);

  test('"Verbindung testen" connects with the API key, and the printer saved connects', async () => {
    await goToPage(driver, 'Drucker');
    await driver.findElement(By.xpath('//button[normalize-space(.)="+ Drucker hinzufügen"]')).click();
    const form = await dialog();
    await form.findElement(By.css('#printer-kind option[value="moonraker"]')).click();
    // Moonraker's printers have no serial number to ask for.
    assert.equal((await form.findElements(By.id('printer-serial'))).length, 0);
    await form.findElement(By.id('printer-name')).sendKeys('Voron');
    await form.findElement(By.id('printer-host')).sendKeys('127.0.0.1');
    await form.findElement(By.id('printer-port')).sendKeys(String(host.port));
    await form.findElement(By.id('printer-secret')).sendKeys(API_KEY);
    await form.findElement(By.xpath('.//button[normalize-space(.)="Verbindung testen"]')).click();
    const result = await driver.wait(until.elementLocated(By.css('[role="dialog"] .printer-test-result')), 30000, 'the test\'s result');
    assert.match(await result.getText(), /Verbunden/);
    assert.deepEqual(await callCommand(profile, 'get_printers'), [], 'a test stores the printer');

    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the printer form to close');
    await waitForCard('the window\'s link to connect', (text) => text.includes('Verbunden'));
    const [stored] = await callCommand(profile, 'get_printers');
    assert.deepEqual({ kind: stored.kind, port: stored.port, has_secret: stored.has_secret }, { kind: 'moonraker', port: host.port, has_secret: true });
    assert.ok(!JSON.stringify(stored).includes(API_KEY), 'the API key is in the answer');
  });

  test('a job the host completes is in "Drucke" with the printer\'s name, and lowers the spool of its tool', async () => {
    await chooseSlotSpool(driver, await card(), 'T0', 'Orange');
    await driver.wait(async () => (await callCommand(profile, 'get_printers'))[0].slots.find((slot) => slot.slot === 0)?.spool_id === orange.id,
      10000, 'tool 0 to hold the orange spool');

    await host.command({ file: 'Halter.gcode', metadata: { filament_total: 6000, filament_weight_total: 18.5, filament_type: 'PLA' } });
    await host.command({ start: 'Halter.gcode' });
    await host.command({ progress: 0.4, filament_used: 2400 });
    await driver.wait(until.elementLocated(By.css('.printer-card [role="progressbar"][aria-label="Fortschritt von „Halter“"]')), 20000, 'the running job on the card');
    await host.command({ end: 'complete', filament_used: 6000 });

    await goToPage(driver, 'Drucke');
    const row = await driver.wait(
      until.elementLocated(By.xpath('//tr[.//td[contains(@class,"print-name")][contains(., "Halter")]]')), 30000, 'the printer\'s print to appear');
    const rowText = await row.getText();
    assert.match(rowText, /Voron/);
    assert.match(rowText, /18[,.]5 g/);

    const [stored] = await callCommand(profile, 'get_printers');
    const prints = await callCommand(profile, 'get_prints');
    assert.deepEqual(prints.map(({ name, status, printer_id, usages }) => ({ name, status, printer_id, usages })), [
      { name: 'Halter', status: 'done', printer_id: stored.id, usages: [{ spool_id: orange.id, grams: 18.5 }] },
    ]);
    assert.equal((await callCommand(profile, 'get_spool', { id: orange.id })).weight_remaining, 981.5);
    const { stdout, stderr } = app.output();
    assert.ok(!`${stdout}${stderr}`.includes(API_KEY), 'the window\'s lines show the API key');
  });
});
