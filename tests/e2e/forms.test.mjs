// Forms a German user fills in: numbers typed with a comma or a point, a
// refused field marked only after a save was tried, and the header's
// "+ Neu ▼" menu that never swallows the next click.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { callCommand, makeProfile, seedSpools, startWindow, waitForNoDialog } from './harness.mjs';

describe('forms and the header menu', () => {
  let profile;
  let app;
  let driver;
  before(async () => {
    profile = makeProfile();
    // Eight white PLA spools that differ only by their place.
    const lookAlikes = Array.from({ length: 8 }, (_, i) => ({
      name_en: `Weiß #${i + 1}`, color: '#ffffff', color_name_en: 'White', color_name_de: 'Weiß', location: `Fach ${i + 1}`,
    }));
    await seedSpools(profile, [{ name_en: 'Vorhanden' }, ...lookAlikes]);
    app = await startWindow(profile);
    driver = app.driver;
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const activeItem = async () => (await driver.findElement(By.css('nav .sidebar-item[aria-current="page"]'))).getText();
  const sidebarItem = (label) => driver.findElement(By.xpath(`//nav//button[normalize-space(.)="${label}"]`));
  const menuButton = () => driver.findElement(By.css('header.header-strip button[aria-haspopup="menu"]'));
  const menuCount = async () => (await driver.findElements(By.css('[role="menu"]'))).length;
  const openMenu = async () => {
    await menuButton().click();
    await driver.wait(async () => (await menuCount()) === 1, 5000, 'the menu did not open');
  };
  const fieldIn = (dialog, id) => dialog.findElement(By.id(id));
  const typeInto = async (field, text) => {
    await field.clear();
    await field.sendKeys(text);
  };

  test('"+ Neu ▼" closes on Escape, and a click outside closes it and acts', async () => {
    await openMenu();
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await menuCount()) === 0, 5000, 'Escape did not close the menu');
    assert.equal(await driver.executeScript('return document.activeElement.getAttribute("aria-haspopup")'), 'menu');

    await openMenu();
    await sidebarItem('Projekte').click();
    await driver.wait(async () => (await activeItem()) === 'Projekte', 5000, 'the first click outside was swallowed');
    assert.equal(await menuCount(), 0);
    await sidebarItem('Übersicht').click();
    await driver.wait(async () => (await activeItem()) === 'Übersicht', 5000);
  });

  test('an untouched form carries no error tint', async () => {
    await openMenu();
    await driver.findElement(By.xpath('//*[@role="menuitem"][normalize-space(.)="Neuer Druck"]')).click();
    const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
    // Each text field's background beside the tint's, both as computed colours.
    const look = await driver.executeScript(`
      const computed = (colour) => {
        const probe = document.createElement('i');
        probe.style.color = colour;
        document.body.append(probe);
        const text = getComputedStyle(probe).color;
        probe.remove();
        return text;
      };
      const tint = computed(getComputedStyle(document.documentElement).getPropertyValue('--danger-field-bg'));
      return [...document.querySelectorAll('[role="dialog"] input[type="text"]')].map((field) => ({
        id: field.id, invalid: field.getAttribute('aria-invalid'), tinted: getComputedStyle(field).backgroundColor === tint,
      }));`);
    assert.ok(look.length >= 3, JSON.stringify(look));
    for (const field of look) assert.deepEqual(field, { id: field.id, invalid: null, tinted: false });
    await dialog.findElement(By.xpath('.//button[normalize-space(.)="Abbrechen"]')).click();
    await waitForNoDialog(driver);
    await sidebarItem('Übersicht').click();
    await driver.wait(async () => (await activeItem()) === 'Übersicht', 5000);
  });

  test('the print form follows the keyboard: name → spool → grams → Enter saves; Escape closes', async () => {
    const focusedId = () => driver.executeScript('return document.activeElement.id');
    const type = (text) => driver.actions().sendKeys(text).perform();
    await sidebarItem('Drucke').click();
    await driver.wait(async () => (await activeItem()) === 'Drucke', 5000);
    const openForm = async () => {
      await driver.findElement(By.xpath('//button[normalize-space(.)="+ Druck erfassen"]')).click();
      await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
    };
    await openForm();
    await driver.wait(async () => (await focusedId()) === 'print-name', 5000, 'the print form opened without focus');
    await type('Escape-Test');
    await type(Key.ESCAPE);
    await waitForNoDialog(driver, 'Escape did not close the print form');

    await openForm();
    await driver.wait(async () => (await focusedId()) === 'print-name', 5000);
    await type(`Vase${Key.ENTER}`);
    await driver.wait(async () => /^print-usage-\d+-spool$/.test(await focusedId()), 5000, 'Enter in the name did not lead to the spool');
    await type(`vorh${Key.ARROW_DOWN}${Key.ENTER}`);
    await driver.wait(async () => /^print-usage-\d+-grams$/.test(await focusedId()), 5000, 'the chosen spool did not lead to its grams');
    await type(`12,5${Key.ENTER}`);
    await waitForNoDialog(driver, 'Enter in a complete form did not save it');
    const [print] = await callCommand(profile, 'get_prints');
    assert.equal(print.name, 'Vase');
    assert.deepEqual(print.usages.map((usage) => usage.grams), [12.5]);
    await sidebarItem('Übersicht').click();
    await driver.wait(async () => (await activeItem()) === 'Übersicht', 5000);
  });

  test('the chooser shows every look-alike in the window, each with its place; the lists name the place too', async () => {
    await sidebarItem('Drucke').click();
    await driver.wait(async () => (await activeItem()) === 'Drucke', 5000);
    await driver.findElement(By.xpath('//button[normalize-space(.)="+ Druck erfassen"]')).click();
    const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
    await driver.actions().sendKeys(`Regalhalter${Key.ENTER}weiß`).perform();
    await driver.wait(until.elementLocated(By.css('[role="listbox"] [role="option"]')), 5000);
    // Each option scrolled into the list's view is seen there, not hidden by the dialog around it.
    const report = await driver.executeScript(`
      const list = document.querySelector('[role="listbox"]');
      const options = [...list.querySelectorAll('[role="option"]')];
      const seen = options.map((option) => {
        option.scrollIntoView({ block: 'nearest' });
        const r = option.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return { text: option.textContent, seen: option.contains(hit), inWindow: r.top >= 0 && r.bottom <= innerHeight };
      });
      return seen;`);
    assert.equal(report.length, 8, JSON.stringify(report));
    assert.deepEqual(report.filter((option) => !option.seen || !option.inWindow), []);
    assert.deepEqual(report.map((option) => /Fach (\d)/.exec(option.text)?.[1]), ['1', '2', '3', '4', '5', '6', '7', '8']);

    await driver.actions().sendKeys(' fach 6', Key.ENTER).perform();
    await driver.wait(async () => /^print-usage-\d+-grams$/.test(await driver.executeScript('return document.activeElement.id')), 5000);
    assert.match(await dialog.findElement(By.css('.print-usage-spool .form-hint')).getText(), /Fach 6 · Rest 1\.000 g/);
    await driver.actions().sendKeys(`42${Key.ENTER}`).perform();
    await waitForNoDialog(driver, 'the print was not saved');
    const row = await driver.wait(until.elementLocated(By.xpath('//tr[./td[contains(., "Regalhalter")]]')), 10000);
    assert.equal(await row.findElement(By.css('.usage-place')).getText(), 'Fach 6');

    await sidebarItem('Protokoll').click();
    await driver.wait(async () => (await activeItem()) === 'Protokoll', 5000);
    const spoolCell = await driver.wait(until.elementLocated(By.xpath('//tr[contains(@class,"journal-row")][.//*[normalize-space(.)="Weiß #6"]]//td[contains(@class,"journal-spool")]')), 10000);
    assert.equal(await spoolCell.findElement(By.css('.journal-spool-place')).getText(), 'Fach 6');
    assert.equal((await spoolCell.findElements(By.css('[data-testid="spool-swatch"]'))).length, 1);
    await sidebarItem('Übersicht').click();
    await driver.wait(async () => (await activeItem()) === 'Übersicht', 5000);
  });

  test('the editor takes "21,99" and "1,75", marks only a refused field with its reason, and saves', async () => {
    await openMenu();
    await driver.findElement(By.xpath('//*[@role="menuitem"][normalize-space(.)="Neue Spule"]')).click();
    const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
    await typeInto(await fieldIn(dialog, 'spool-manufacturer'), 'Extrudr');
    await typeInto(await fieldIn(dialog, 'spool-material'), 'PETG');
    await typeInto(await fieldIn(dialog, 'spool-color-en'), 'Red');
    assert.equal(await (await fieldIn(dialog, 'spool-stock-spools-hint')).getText(),
      'Ungeöffnete volle Spulen im Regal, zusätzlich zu dieser Spule.');
    // "Lagerort" offers the places in use; a click completes the field.
    await typeInto(await fieldIn(dialog, 'spool-location'), 'fach 3');
    const place = await driver.wait(until.elementLocated(By.xpath('//*[@role="listbox"][@aria-label="Benutzte Lagerorte"]//*[@role="option"][normalize-space(.)="Fach 3"]')), 5000);
    await place.click();
    assert.equal(await (await fieldIn(dialog, 'spool-location')).getAttribute('value'), 'Fach 3');
    await dialog.findElement(By.css('.editor-specs-toggle')).click();
    await typeInto(await fieldIn(dialog, 'spool-diameter'), '1,75');
    await typeInto(await fieldIn(dialog, 'spool-initial-weight'), '1000');
    const price = await fieldIn(dialog, 'spool-price');
    await typeInto(price, '21,9x');
    assert.equal(await price.getAttribute('aria-invalid'), null, 'marked before a save was tried');

    const save = () => dialog.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await save();
    await driver.wait(async () => (await price.getAttribute('aria-invalid')) === 'true', 5000, 'the refused price was not marked');
    assert.equal(await dialog.findElement(By.id('spool-price-message')).getText(), 'Bitte eine Zahl eingeben, z. B. 21,99.');
    const marked = await dialog.findElements(By.css('[aria-invalid="true"]'));
    assert.deepEqual(await Promise.all(marked.map((field) => field.getAttribute('id'))), ['spool-price']);

    await typeInto(price, '21,99');
    assert.equal(await price.getAttribute('aria-invalid'), null);
    await save();
    await waitForNoDialog(driver, 'the editor did not close after saving');
    const saved = (await callCommand(profile, 'get_spools')).find((spool) => spool.manufacturer === 'Extrudr');
    assert.equal(saved.price, 21.99);
    assert.equal(saved.diameter, 1.75);
    assert.equal(saved.weight_total, 1000);
    assert.equal(saved.location, 'Fach 3');
  });

  test('a stored price shows with a decimal comma and "21.99" is taken too', async () => {
    await sidebarItem('Material').click();
    await driver.wait(async () => (await activeItem()) === 'Material', 5000);
    const cell = await driver.wait(until.elementLocated(By.xpath('//tr//td[normalize-space(.)="Extrudr"]')), 10000);
    await cell.click();
    const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
    const price = await fieldIn(dialog, 'spool-price');
    assert.equal(await price.getAttribute('value'), '21,99');
    await typeInto(price, '18.5');
    await dialog.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the editor did not close after saving');
    const saved = (await callCommand(profile, 'get_spools')).find((spool) => spool.manufacturer === 'Extrudr');
    assert.equal(saved.price, 18.5);
  });
});
