import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { makeProfile, seedSpools, startWindow, waitForNoDialog } from './harness.mjs';

const INPUT_POLICY = {
  'aria-autocomplete': 'none',
  autocorrect: 'off',
  autocapitalize: 'off',
  spellcheck: 'false',
  autocomplete: 'new-password',
};

describe('the page frame and the dashboard', () => {
  let profile;
  let app;
  let driver;
  before(async () => {
    profile = makeProfile();
    // Nearly empty means below 50 g: 49.9 and 0 count, 50 does not.
    await seedSpools(profile, [
      { name_en: 'Fast leer', weight_remaining: 49.9 },
      { name_en: 'Grenze', weight_remaining: 50 },
      { name_en: 'Leer', weight_remaining: 0, in_stock_spools: 3 },
    ]);
    app = await startWindow(profile);
    driver = app.driver;
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const sidebarItem = (label) => driver.findElement(By.xpath(`//nav//button[normalize-space(.)="${label}"]`));
  const activeItem = async () => (await driver.findElement(By.css('nav .sidebar-item[aria-current="page"]'))).getText();
  const headerButtons = async () => {
    const buttons = await driver.findElements(By.css('header.header-strip button'));
    return Promise.all(buttons.map((button) => button.getText()));
  };
  const headerMenuButton = () => driver.findElement(By.css('header.header-strip button[aria-haspopup="menu"]'));
  const openMenuEntries = () => driver.findElements(By.css('[role="menu"] [role="menuitem"]'));
  const goTo = async (label) => {
    await sidebarItem(label).click();
    await driver.wait(async () => (await activeItem()) === label, 15000);
  };

  test('starts on the dashboard with "Übersicht" active and "+ Neu " in the header', async () => {
    assert.equal(await activeItem(), 'Übersicht');
    const heading = await driver.findElement(By.css('.dashboard-card .card-heading'));
    assert.equal((await heading.getAttribute('textContent')).trim(), 'Bestand (Spulen)');
    const [button] = await headerButtons();
    assert.match(await headerMenuButton().getAttribute('textContent'), /^\+ Neu ▼$/);
    assert.ok(button.startsWith('+ Neu'));
  });

  test('counts the spools and the nearly empty ones', async () => {
    const card = await driver.findElement(By.css('.dashboard-card.clickable'));
    await driver.wait(async () => (await card.findElement(By.css('.big-number')).getText()) === '3', 10000,
      'the dashboard did not show 3 spools');
    assert.equal(await card.findElement(By.css('.muted')).getText(), 'Davon 2 fast leer');
    // The records stand for 1 + 1 + 3 full spools on the shelf.
    assert.equal(await card.findElement(By.css('.dashboard-on-shelf')).getText(), 'und 5 volle im Lager');
    assert.equal(await card.getAttribute('title'), 'Zur Materialverwaltung wechseln');
  });

  test('shows the header button only on the pages that have it', async () => {
    const expected = [
      ['Material', false], ['Protokoll', false], ['Einstellungen', false],
      ['Drucke', true], ['Drucker', false], ['Projekte', true], ['Übersicht', true],
    ];
    for (const [label, hasButton] of expected) {
      await goTo(label);
      const buttons = await headerButtons();
      assert.equal(buttons.length, hasButton ? 1 : 0, `${label}: ${buttons}`);
    }
    await goTo('Protokoll');
    assert.equal(await driver.findElement(By.css('main.page-area h1')).getText(), 'Protokoll');
    await goTo('Übersicht');
  });

  test('"+ Neu " → "Neuer Druck" shows the print jobs with "Drucke" active and the print form open', async () => {
    await headerMenuButton().click();
    const entries = await openMenuEntries();
    assert.deepEqual(await Promise.all(entries.map((entry) => entry.getText())), ['Neue Spule', 'Neuer Druck']);
    await entries[1].click();
    await driver.wait(async () => (await activeItem()) === 'Drucke', 15000);
    assert.equal(await driver.findElement(By.css('main.page-area h1')).getText(), 'Druckaufträge');
    const form = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
    assert.equal(await form.findElement(By.css('h2')).getText(), 'Druck erfassen');
    assert.equal((await openMenuEntries()).length, 0);
    await form.findElement(By.xpath('.//button[normalize-space(.)="Abbrechen"]')).click();
    await waitForNoDialog(driver);
    await goTo('Übersicht');
  });

  test('a click outside the open header menu closes it and does what it says', async () => {
    await headerMenuButton().click();
    assert.equal((await openMenuEntries()).length, 2);
    await driver.actions().move({ origin: await sidebarItem('Material') }).click().perform();
    await driver.wait(async () => (await openMenuEntries()).length === 0, 15000, 'the menu stayed open');
    await driver.wait(async () => (await activeItem()) === 'Material', 15000, 'the click on "Material" was swallowed');
    await goTo('Übersicht');
  });

  test('a click on the first card shows the material page', async () => {
    await driver.findElement(By.css('.dashboard-card.clickable')).click();
    await driver.wait(async () => (await activeItem()) === 'Material', 15000);
    await driver.wait(until.elementLocated(By.xpath('//main//h1[normalize-space(.)="Materialverwaltung"]')), 15000);
    // Views set colours and fill widths through element.style; the page's CSP must not block that.
    const inlineStyles = await driver.wait(async () => {
      const styles = await driver.executeScript(
        'return [...document.querySelectorAll("main [style]")].map((element) => element.style.cssText)');
      return styles.some((style) => /width: \d/.test(style)) ? styles : null;
    }, 15000, 'no inline widths on the material page');
    assert.ok(inlineStyles.length > 0);
    await goTo('Übersicht');
  });

  test('every text field carries the input policy, also fields that appear later', async () => {
    const fieldsWithoutPolicy = () => driver.executeScript(`
      const policy = arguments[0];
      const fields = [...document.querySelectorAll('input, textarea')];
      const forms = [...document.querySelectorAll('form')];
      return {
        fields: fields.length,
        missing: fields.filter((field) => Object.entries(policy).some(([name, value]) => field.getAttribute(name) !== value))
          .map((field) => field.outerHTML),
        formsMissing: forms.filter((form) => form.getAttribute('autocomplete') !== 'off').map((form) => form.outerHTML),
      };`, INPUT_POLICY);

    // The header's spool editor brings a form full of fields.
    await headerMenuButton().click();
    await (await openMenuEntries())[0].click();
    await driver.wait(until.elementLocated(By.id('spool-editor-title')), 15000);
    const inEditor = await fieldsWithoutPolicy();
    assert.ok(inEditor.fields > 3, `only ${inEditor.fields} fields in the editor`);
    assert.deepEqual(inEditor.missing, []);
    assert.deepEqual(inEditor.formsMissing, []);
    await driver.findElement(By.xpath('//button[normalize-space(.)="Abbrechen"]')).click();
    await driver.wait(async () => (await driver.findElements(By.id('spool-editor-title'))).length === 0, 15000);

    for (const label of ['Material', 'Einstellungen']) {
      await goTo(label);
      await driver.sleep(300);
      const onPage = await fieldsWithoutPolicy();
      assert.deepEqual(onPage.missing, [], label);
      assert.deepEqual(onPage.formsMissing, [], label);
    }

    // A field added by script long after the start gets the policy too.
    const late = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const field = document.createElement('textarea');
      document.querySelector('main').append(field);
      setTimeout(() => {
        const attributes = Object.fromEntries(Object.keys(arguments[0]).map((name) => [name, field.getAttribute(name)]));
        field.remove();
        done(attributes);
      }, 100);`, INPUT_POLICY);
    assert.deepEqual(late, INPUT_POLICY);
    await goTo('Übersicht');
  });
});
