// A Bambu printer in the real window, against the stand-in printer on
// loopback: added through "Drucker" after "Verbindung testen" has shown what
// it reports, a slot's spool chosen there, and a job the printer plays to its
// end recorded by the window's own link: the print in "Drucke" with the
// printer's name, and the spool lowered.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { startBambuStandIn } from './bambuStandIn.mjs';
import { callCommand, chooseSlotSpool, goToPage, makeProfile, seedSpools, startWindow, waitForNoDialog } from './harness.mjs';
import { printerCard, waitForPrinterCard } from './printerCard.mjs';

const SERIAL = '01S00A000000002';
const ACCESS_CODE = '27182818';
const START = 1767225600;
// A tagged tray: without the job's file the print is the tray's drop in percent of the spool's weight.
const TAG = 'B1C2D3E4F5A60718293A4B5C6D7E8F90';

const trays = (remain) => ({
  ams: { ams: [{ id: '0', tray: [{ id: '0' }, { id: '1', tray_type: 'PLA', tray_sub_brands: 'PLA Basic', tray_color: '000000FF', remain, tray_uuid: TAG }] }] },
});

describe('printers: a job of a Bambu printer recorded by the window', () => {
  let profile;
  let printer;
  let app;
  let driver;
  let black;
  before(async () => {
    profile = makeProfile();
    [black] = await seedSpools(profile, [{ name_en: 'Schwarz', type: 'PLA Basic', color: '#000000', weight_total: 1000, weight_remaining: 1000 }]);
    printer = await startBambuStandIn(SERIAL, ACCESS_CODE);
    await printer.publish({ print: { command: 'push_status', gcode_state: 'IDLE', gcode_start_time: '0', mc_percent: 0, ...trays(80) } });
    app = await startWindow(profile);
    driver = app.driver;
  });
  after(async () => {
    await app?.stop();
    await printer?.stop();
    profile?.remove();
  });

  const dialog = () => driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
  const card = () => printerCard(driver, 'X1C');
  const waitForCard = (what, check, ms) => waitForPrinterCard(driver, 'X1C', what, check, ms);

  test('"Verbindung testen" shows what the printer reports, and the printer saved connects', async () => {
    await goToPage(driver, 'Drucker');
    await driver.findElement(By.xpath('//button[normalize-space(.)="+ Drucker hinzufügen"]')).click();
    const form = await dialog();
    await form.findElement(By.id('printer-name')).sendKeys('X1C');
    await form.findElement(By.id('printer-host')).sendKeys('127.0.0.1');
    await form.findElement(By.id('printer-port')).sendKeys(String(printer.port));
    await form.findElement(By.id('printer-serial')).sendKeys(SERIAL);
    await form.findElement(By.id('printer-secret')).sendKeys(ACCESS_CODE);
    await form.findElement(By.xpath('.//button[normalize-space(.)="Verbindung testen"]')).click();
    const result = await driver.wait(until.elementLocated(By.css('[role="dialog"] .printer-test-result')), 30000, 'the test\'s result');
    const found = await result.getText();
    assert.match(found, /Verbunden/);
    assert.match(found, /AMS 1 · Slot 2: PLA · 80 %/);
    assert.deepEqual(await callCommand(profile, 'get_printers'), [], 'a test stores the printer');

    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the printer form to close');
    await waitForCard('the window\'s link to connect', (text) => text.includes('Verbunden'));
    assert.ok(!(await driver.executeScript('return document.body.innerHTML')).includes(ACCESS_CODE), 'the page shows the access code');
  });

  test("a slot's spool chosen in the page is the one a job played to its end lowers, and the print is in \"Protokoll\" and \"Drucke\" with the printer's name", async () => {
    await chooseSlotSpool(driver, await card(), 'AMS 1 · Slot 2', 'Schwarz');
    const [stored] = await callCommand(profile, 'get_printers');
    await driver.wait(async () => (await callCommand(profile, 'get_printers'))[0].slots.find((slot) => slot.slot === 1)?.spool_id === black.id,
      10000, 'the slot to hold the black spool');

    await printer.publish({ print: { command: 'project_file', param: 'Metadata/plate_1.gcode', subtask_name: 'Halter', url: 'ftp:///Halter.gcode.3mf', ams_mapping: [1], result: 'success' } });
    await printer.publish({ print: { gcode_state: 'RUNNING', subtask_name: 'Halter', gcode_file: 'Halter.gcode.3mf', task_id: '0', gcode_start_time: String(START), mc_percent: 40, layer_num: 16, total_layer_num: 40, mc_remaining_time: 30 } });
    await driver.wait(until.elementLocated(By.css('.printer-card [role="progressbar"][aria-label="Fortschritt von „Halter“"]')), 20000, 'the running job on the card');
    // The journal is open when the job ends: its event comes without a click.
    await goToPage(driver, 'Protokoll');
    await driver.wait(until.elementLocated(By.css('.journal-row')), 10000, 'the journal\'s rows');
    await printer.publish({ print: { gcode_state: 'FINISH', mc_percent: 100, layer_num: 40, ...trays(75) } });
    const event = await driver.wait(
      until.elementLocated(By.xpath('//tr[contains(@class,"journal-row")][.//td[contains(@class,"journal-sentence")][contains(., "„Halter“")]]')),
      30000, 'the print\'s event in the journal');
    assert.equal(await event.findElement(By.css('.journal-printer')).getText(), 'X1C');
    assert.match(await event.getText(), /Verbraucht: 50 g/);

    await goToPage(driver, 'Drucke');
    const row = await driver.wait(
      until.elementLocated(By.xpath('//tr[.//td[contains(@class,"print-name")][contains(., "Halter")]]')), 30000, 'the printer\'s print to appear');
    const rowText = await row.getText();
    assert.match(rowText, /X1C/);
    assert.match(rowText, /50 g/);

    const prints = await callCommand(profile, 'get_prints');
    assert.deepEqual(prints.map(({ name, status, printer_id, usages }) => ({ name, status, printer_id, usages })), [
      { name: 'Halter', status: 'done', printer_id: stored.id, usages: [{ spool_id: black.id, grams: 50 }] },
    ]);
    assert.equal((await callCommand(profile, 'get_spool', { id: black.id })).weight_remaining, 950);
    await goToPage(driver, 'Drucker');
    await waitForCard('the slot to show the spool lowered', (text) => text.includes('Rest 950 g'));
    const { stdout, stderr } = app.output();
    assert.ok(!`${stdout}${stderr}`.includes(ACCESS_CODE), 'the window\'s lines show the access code');
  });
});
