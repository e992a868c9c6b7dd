// A Klipper printer behind Moonraker in the real window, against the stand-in
// Moonraker on loopback: added through "Drucker" with its API key after
// "Verbindung testen", the spool of its tool chosen there, and a job the host
// completes recorded by the window's own link: the print in "Drucke" with the
// printer's name and the file's grams, the spool lowered.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { startMoonrakerStandIn } from './moonrakerStandIn.mjs';
import { expectPrinterPrint, printerCard, testNewPrinter, waitForPrinterCard } from './printerCard.mjs';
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

  const card = () => printerCard(driver, 'Voron');
  const waitForCard = (what, check, ms) => waitForPrinterCard(driver, 'Voron', what, check, ms);

  test('"Verbindung testen" connects with the API key, and the printer saved connects', async () => {
    await goToPage(driver, 'Drucker');
    const { form, result } = await testNewPrinter(driver, 'moonraker', {
      'printer-name': 'Voron', 'printer-host': '127.0.0.1', 'printer-port': String(host.port), 'printer-secret': API_KEY,
    });
    assert.match(result, /Verbunden/);
    // Moonraker's printers have no serial number to ask for.
    assert.equal((await form.findElements(By.id('printer-serial'))).length, 0);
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

    await expectPrinterPrint(driver, profile, { printer: 'Voron', name: 'Halter', spool: orange, grams: 18.5 });
    const { stdout, stderr } = app.output();
    assert.ok(!`${stdout}${stderr}`.includes(API_KEY), 'the window\'s lines show the API key');
  });
});
