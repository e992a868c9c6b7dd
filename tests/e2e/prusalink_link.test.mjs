// A Prusa printer behind PrusaLink in the real window, against the stand-in
// host on loopback (HTTP Digest): added through "Drucker" with its user name and
// password after "Verbindung testen", the spool of its tool chosen there while
// a job runs, and the job's end recorded by the window's own link: the print
// in "Drucke" with the printer's name and the G-code summary's grams.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { expectPrinterPrint, printerCard, testNewPrinter, waitForPrinterCard } from './printerCard.mjs';
import { startPrusaLinkStandIn } from './prusalinkStandIn.mjs';
import { callCommand, chooseSlotSpool, goToPage, makeProfile, seedSpools, startWindow, waitForNoDialog } from './harness.mjs';

const USER = 'anna';
const PASSWORD = 'Xq7kL2pV9w';

describe('printers: a job of a PrusaLink printer recorded by the window', () => {
  let profile;
  let host;
  let app;
  let driver;
  let orange;
  before(async () => {
    profile = makeProfile();
    [orange] = await seedSpools(profile, [{ name_en: 'Orange', type: 'PLA', color: '#FF8000', weight_total: 1000, weight_remaining: 1000 }]);
    host = await startPrusaLinkStandIn(USER, PASSWORD);
    // Printing already: an idle printer is asked again only after a minute.
    await host.command({ state: 'PRINTING', job: { id: 7, file: 'Halter.bgcode', grams: [18.5], progress: 40 } });
    app = await startWindow(profile);
    driver = app.driver;
  });
  after(async () => {
    await app?.stop();
    await host?.stop();
    profile?.remove();
  });

  const card = () => printerCard(driver, 'MK4');
  const waitForCard = (what, check, ms) => waitForPrinterCard(driver, 'MK4', what, check, ms);

  test('"Verbindung testen" signs in with the user name and password, and the printer saved connects', async () => {
    await goToPage(driver, 'Drucker');
    const { form, result } = await testNewPrinter(driver, 'prusalink', {
      'printer-name': 'MK4', 'printer-host': '127.0.0.1', 'printer-port': String(host.port), 'printer-username': USER,
      'printer-secret': PASSWORD,
    });
    assert.match(result, /Verbunden/);
    assert.equal((await form.findElements(By.id('printer-serial'))).length, 0);
    assert.deepEqual(await callCommand(profile, 'get_printers'), [], 'a test stores the printer');

    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the printer form to close');
    await waitForCard('the window\'s link to connect', (text) => text.includes('Verbunden'));
    const [stored] = await callCommand(profile, 'get_printers');
    assert.deepEqual({ kind: stored.kind, port: stored.port, username: stored.username, has_secret: stored.has_secret },
      { kind: 'prusalink', port: host.port, username: USER, has_secret: true });
    assert.ok(!JSON.stringify(stored).includes(PASSWORD), 'the password is in the answer');
  });

  test('the job the host ends is in "Drucke" with the printer\'s name, and lowers the spool of its tool', async () => {
    await driver.wait(until.elementLocated(By.css('.printer-card [role="progressbar"][aria-label="Fortschritt von „Halter“"]')), 20000, 'the running job on the card');
    await chooseSlotSpool(driver, await card(), 'T0', 'Orange');
    await driver.wait(async () => (await callCommand(profile, 'get_printers'))[0].slots.find((slot) => slot.slot === 0)?.spool_id === orange.id,
      10000, 'tool 0 to hold the orange spool');
    await host.command({ state: 'FINISHED', progress: 100 });

    await expectPrinterPrint(driver, profile, { printer: 'MK4', name: 'Halter', spool: orange, grams: 18.5 });
    const { stdout, stderr } = app.output();
    assert.ok(!`${stdout}${stderr}`.includes(PASSWORD), 'the window\'s lines show the password');
  });
});
