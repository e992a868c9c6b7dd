// Printers in the real window: a printer added through the page "Drucker" is
// stored with its access code kept out of every answer, a slot's spool chosen
// there is the printer's slot, a print a printer recorded appears in
// "Drucke" without a click and stays the printer's when it is changed, and a
// spool loaded in a slot is named with it where spools are chosen or named.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { callCommand, chooseSlotSpool, freePort, goToPage, makeProfile, seedSpools, startWindow, waitForNoDialog } from './harness.mjs';
import { printerCard } from './printerCard.mjs';

describe('printers: the page "Drucker"', () => {
  const ACCESS_CODE = '31415926';
  let profile;
  let app;
  let driver;
  let black;
  let white;
  let port;
  before(async () => {
    profile = makeProfile();
    [black, white] = await seedSpools(profile, [
      { name_en: 'Schwarz', type: 'PLA', color: '#000000' },
      { name_en: 'Weiß', type: 'PETG', color: '#FFFFFF', color_name_de: 'Weiß' },
    ]);
    // Nothing listens there: the printer's link finds no printer.
    port = await freePort();
    app = await startWindow(profile);
    driver = app.driver;
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const goTo = (label) => goToPage(driver, label);
  const dialog = () => driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
  const card = (name) => printerCard(driver, name);
  const storedPrinters = () => callCommand(profile, 'get_printers');

  test('a printer added through the page is stored, its access code in no answer and never shown again', async () => {
    await goTo('Drucker');
    await driver.wait(until.elementLocated(By.xpath('//p[normalize-space(.)="Noch kein Drucker eingerichtet."]')), 10000);
    await driver.findElement(By.xpath('//button[normalize-space(.)="+ Drucker hinzufügen"]')).click();
    const form = await dialog();
    await form.findElement(By.id('printer-name')).sendKeys('X1C');
    await form.findElement(By.id('printer-host')).sendKeys('127.0.0.1');
    await form.findElement(By.id('printer-port')).sendKeys(String(port));
    await form.findElement(By.id('printer-serial')).sendKeys('00M09A350100123');
    await form.findElement(By.id('printer-secret')).sendKeys(ACCESS_CODE);
    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the printer form to close');
    await card('X1C');

    const printers = await storedPrinters();
    assert.equal(printers.length, 1);
    const [printer] = printers;
    assert.deepEqual(
      { name: printer.name, kind: printer.kind, host: printer.host, port: printer.port, serial: printer.serial, has_secret: printer.has_secret },
      { name: 'X1C', kind: 'bambu', host: '127.0.0.1', port, serial: '00M09A350100123', has_secret: true },
    );
    assert.ok(!JSON.stringify(printers).includes(ACCESS_CODE), 'the access code is in the answer');

    // The monitor's switch is there: where no user session of systemd answers, off and saying why.
    const monitor = await driver.wait(until.elementLocated(By.xpath('//label[normalize-space(.)="Im Hintergrund mitschreiben"]/input')), 10000);
    assert.equal(await monitor.getAttribute('type'), 'checkbox');
    assert.notEqual((await driver.findElement(By.css('.monitor-toggle .muted')).getText()).trim(), '');

    await (await card('X1C')).findElement(By.css('[aria-label="„X1C“ bearbeiten"]')).click();
    const edit = await dialog();
    const secret = await edit.findElement(By.id('printer-secret'));
    assert.equal(await secret.getAttribute('value'), '');
    assert.equal(await secret.getAttribute('placeholder'), 'gespeichert');
    assert.equal(await secret.getAttribute('type'), 'password');
    await edit.findElement(By.xpath('.//button[normalize-space(.)="Abbrechen"]')).click();
    await waitForNoDialog(driver, 'the edit form to close');
    assert.ok(!(await driver.executeScript('return document.body.innerHTML')).includes(ACCESS_CODE), 'the page shows the access code');
  });

  test("a slot's spool chosen in the page is the printer's slot, and emptying it unloads the slot", async () => {
    const x1c = await card('X1C');
    const chooser = await chooseSlotSpool(driver, x1c, 'Extern', 'Weiß');
    const slotOf = async () => (await storedPrinters())[0].slots.find((slot) => slot.slot === 254);
    await driver.wait(async () => (await slotOf())?.spool_id === white.id, 10000, 'the external slot to hold the white spool');
    await driver.wait(async () => (await chooser.getAttribute('value')) === 'Weiß', 10000, 'the chooser to show the white spool');

    await x1c.findElement(By.css('[aria-label="Extern leeren"]')).click();
    await driver.wait(async () => (await slotOf())?.spool_id === null, 10000, 'the external slot to be empty');
    await driver.wait(async () => (await chooser.getAttribute('value')) === '', 10000, 'the chooser to be empty');
  });

  test('the dashboard\'s card "Aktueller Druck" names the printer while no print runs', async () => {
    await goTo('Übersicht');
    const currentPrint = await driver.wait(until.elementLocated(By.xpath('//section[.//h2[normalize-space(.)="Aktueller Druck"]]')), 10000);
    await driver.wait(async () => (await currentPrint.getText()).includes('X1C'), 10000, 'the card to name the printer');
    const text = await currentPrint.getText();
    assert.match(text, /Leerlauf/);
    assert.match(text, /Kein Druck läuft/);
  });

  test('a print a printer recorded appears in "Drucke" without a click, named for the printer, and stays its own when changed', async () => {
    await goTo('Drucke');
    await driver.wait(until.elementLocated(By.xpath('//p[normalize-space(.)="Noch keine Drucke erfasst."]')), 10000);
    const [printer] = await storedPrinters();
    // Recorded by another process while the page is shown, as a monitor would.
    await callCommand(profile, 'record_print', {
      print: {
        name: 'Benchy', printed_at: '2027-01-02T10:00', duration_s: 600, status: 'cancelled', notes: '', project_id: null,
        usages: [{ spool_id: black.id, grams: 12 }], printer_id: printer.id,
      },
    });
    const row = await driver.wait(
      until.elementLocated(By.xpath('//tr[.//td[contains(@class,"print-name")][contains(., "Benchy")]]')), 15000, 'the printer\'s print to appear');
    const rowText = await row.getText();
    assert.match(rowText, /X1C/);
    assert.match(rowText, /Abgebrochen/);
    assert.match(rowText, /12 g/);

    await row.findElement(By.css('[aria-label="„Benchy“ bearbeiten"]')).click();
    const form = await dialog();
    const name = await form.findElement(By.id('print-name'));
    await name.clear();
    await name.sendKeys('Benchy klein');
    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the print form to close');
    const [changed] = await callCommand(profile, 'get_prints', { limit: 1 });
    assert.deepEqual({ name: changed.name, status: changed.status, printer_id: changed.printer_id }, { name: 'Benchy klein', status: 'cancelled', printer_id: printer.id });
  });

  test('a spool loaded in a slot is named with it in the print form\'s chooser, "Drucke" and "Protokoll"', async () => {
    const [printer] = await storedPrinters();
    await callCommand(profile, 'set_slot_spool', { printer_id: printer.id, slot: 1, spool_id: black.id });
    const slotText = 'X1C · AMS 1 · Slot 2';
    const textsOf = async (css) => Promise.all((await driver.findElements(By.css(css))).map((element) => element.getAttribute('textContent')));

    await goTo('Drucker');
    await goTo('Drucke');
    const row = await driver.wait(
      until.elementLocated(By.xpath('//tr[.//td[contains(@class,"print-name")][contains(., "Benchy klein")]]')), 10000, 'the print row');
    await driver.wait(async () => (await row.findElements(By.css('.usage-slot'))).length === 1, 10000, 'the slot beside the spool');
    assert.equal(await row.findElement(By.css('.usage-slot')).getText(), slotText);

    await driver.findElement(By.xpath('//button[normalize-space(.)="+ Druck erfassen"]')).click();
    const form = await dialog();
    await form.findElement(By.css('[role="combobox"][aria-label="Spule 1"]')).sendKeys('PLA');
    const option = await driver.wait(
      until.elementLocated(By.xpath('//ul[@aria-label="Spule 1: Treffer"]//li[@role="option"][contains(., "Schwarz")]')), 10000, 'the black spool offered');
    assert.equal(await option.findElement(By.css('.spool-option-slot')).getText(), slotText);
    // The first Escape closes the list, the second the form.
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitForNoDialog(driver, 'the print form to close');

    await goTo('Protokoll');
    await driver.wait(async () => (await textsOf('.journal-spool-slot')).length > 0, 10000, 'the slot in the journal');
    const rows = await driver.findElements(By.css('tr.journal-row'));
    const named = await Promise.all(rows.map(async (journalRow) => [
      await journalRow.findElement(By.css('.journal-spool-label')).getAttribute('textContent'),
      (await Promise.all((await journalRow.findElements(By.css('.journal-spool-slot'))).map((slot) => slot.getAttribute('textContent')))).join(),
    ]));
    assert.ok(named.length > 0);
    for (const [label, slot] of named) assert.equal(slot, label === 'Schwarz' ? slotText : '', `${label}: ${slot}`);
  });

  test('an OctoPrint printer says that prints ended while Trolvin was not running are missing', async () => {
    await callCommand(profile, 'save_printer', { printer: { name: 'Mk3', kind: 'octoprint', host: '127.0.0.1', port, secret: 'A1B2C3' } });
    await goTo('Drucker');
    const octoprint = await card('Mk3');
    const note = await driver.wait(() => octoprint.findElements(By.css('.printer-note')).then((found) => found[0]), 10000, 'the note');
    assert.equal(
      (await note.getText()).trim(),
      'Drucke, die endeten, während Trolvin nicht lief, fehlen – Hintergrund-Mitschreiben einschalten',
    );
    assert.equal((await (await card('X1C')).findElements(By.css('.printer-note'))).length, 0, 'a Bambu printer has no such note');
  });
});

