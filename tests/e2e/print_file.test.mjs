// Prints read from sliced files in the real window: "Druck aus Datei…" opens
// the shell's file dialog, the form comes filled in with the proposed spools,
// and saving lowers them.
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { answerFileDialog } from './desktop.mjs';
import { callCommand, makeProfile, seedSpools, startApp, waitForPage } from './harness.mjs';

const fixture = (name) => fileURLToPath(new URL(`../fixtures/print_files/${name}`, import.meta.url));
const FIXTURE = fixture('two_materials_equals_style.gcode');

describe('a print from a sliced file', () => {
  let profile;
  let app;
  let driver;
  before(async () => {
    profile = makeProfile();
    await seedSpools(profile, [
      { name_en: 'Rot', type: 'PLA', color: '#FF0000', color_name_de: 'Rot', weight_remaining: 800 },
      { name_en: 'Grün', type: 'PETG', color: '#00AE42', color_name_de: 'Grün', weight_remaining: 500 },
      { name_en: 'Schwarz', type: 'PLA', color: '#000000', color_name_de: 'Schwarz', weight_remaining: 900 },
    ]);
    app = await startApp(profile);
    driver = app.driver;
    await waitForPage(driver);
    await driver.wait(until.elementLocated(By.css('.sidebar')), 10000);
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  test('fills the print form from the chosen G-code file, and saving lowers the proposed spools', async () => {
    await driver.findElement(By.xpath('//nav//button[normalize-space(.)="Drucke"]')).click();
    await driver.wait(until.elementLocated(By.xpath('//button[normalize-space(.)="Druck aus Datei…"]')), 10000).click();
    await answerFileDialog(app.appPids[0], 'Druck aus Datei', FIXTURE, { open: true });

    const form = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 15000);
    const value = async (selector) => form.findElement(By.css(selector)).getAttribute('value');
    assert.equal(await value('[aria-label="Gramm für Spule 1"]'), '3,68');
    assert.equal(await value('[aria-label="Gramm für Spule 2"]'), '2,41');
    assert.equal(await value('[role="combobox"][aria-label="Spule 1"]'), 'Rot');
    assert.equal(await value('[role="combobox"][aria-label="Spule 2"]'), 'Grün');
    assert.equal(await value('#print-duration'), '62');

    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 10000, 'the form to close');
    const remaining = Object.fromEntries((await callCommand(profile, 'get_spools')).map((s) => [s.name_en, s.weight_remaining]));
    assert.ok(Math.abs(remaining.Rot - 796.32) < 1e-9, String(remaining.Rot));
    assert.ok(Math.abs(remaining['Grün'] - 497.59) < 1e-9, String(remaining['Grün']));
    assert.equal(remaining.Schwarz, 900);
  });

  // Each comment style fills the form as the reader reads the file: the
  // same grams and proposed spools that `trolvin call read_print_file` gives.
  for (const name of ['two_slots_header_style.gcode', 'length_only_flavor_style.gcode']) {
    test(`fills the form from ${name} as the reader reads it`, async () => {
      const expected = await callCommand(profile, 'read_print_file', { path: fixture(name) });
      const labels = Object.fromEntries((await callCommand(profile, 'get_spools')).map((s) => [s.id, s.name_en]));
      await driver.findElement(By.xpath('//button[normalize-space(.)="Druck aus Datei…"]')).click();
      await answerFileDialog(app.appPids[0], 'Druck aus Datei', fixture(name), { open: true });
      const form = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 15000);
      for (const [index, filament] of expected.filaments.entries()) {
        const number = index + 1;
        const grams = await form.findElement(By.css(`[aria-label="Gramm für Spule ${number}"]`)).getAttribute('value');
        assert.equal(grams, String(filament.grams).replace('.', ','), `${name}, slot ${filament.slot}`);
        const chosen = await form.findElement(By.css(`[role="combobox"][aria-label="Spule ${number}"]`)).getAttribute('value');
        assert.equal(chosen, filament.proposed_spool_id == null ? '' : labels[filament.proposed_spool_id], `${name}, slot ${filament.slot}`);
      }
      await form.findElement(By.xpath('.//button[normalize-space(.)="Abbrechen"]')).click();
      await driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 10000, 'the form to close');
    });
  }
});
