// Prints read from sliced files in the real window: "Druck aus Datei…" opens
// the shell's file dialog, the form comes filled in with the proposed spools,
// and saving lowers them.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { answerFileDialog, dragFileOnto } from './desktop.mjs';
import { callCommand, makeProfile, seedSpools, startWindow, waitForNoDialog } from './harness.mjs';

const fixture = (name) => fileURLToPath(new URL(`../fixtures/print_files/${name}`, import.meta.url));
const FIXTURE = fixture('two_materials_equals_style.gcode');

// A sliced plate as slicers save it: a ZIP with the slice information in XML.
function writeThreeMf(file) {
  const sliceInfo = `<?xml version="1.0" encoding="UTF-8"?>
<config>
  <plate>
    <metadata key="index" value="1"/>
    <metadata key="prediction" value="5400"/>
    <filament id="1" type="PLA" color="#FF0000" used_m="4.19" used_g="12.5"/>
    <filament id="2" type="PETG" color="#00AE42" used_m="1.07" used_g="3.2"/>
  </plate>
</config>
`;
  const modelSettings = `<?xml version="1.0" encoding="UTF-8"?>
<config>
  <plate>
    <metadata key="plater_id" value="1"/>
    <metadata key="plater_name" value="Halter aus 3MF"/>
  </plate>
</config>
`;
  const script = `import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Metadata/slice_info.config", sys.argv[2])
    z.writestr("Metadata/model_settings.config", sys.argv[3])`;
  execFileSync('python3', ['-c', script, file, sliceInfo, modelSettings]);
  return file;
}

// What the open form shows for each of the file's filaments.
async function formRows(form, count) {
  const rows = [];
  for (let number = 1; number <= count; number += 1) {
    rows.push({
      grams: await form.findElement(By.css(`[aria-label="Gramm für Spule ${number}"]`)).getAttribute('value'),
      spool: await form.findElement(By.css(`[role="combobox"][aria-label="Spule ${number}"]`)).getAttribute('value'),
    });
  }
  return rows;
}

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
    app = await startWindow(profile);
    driver = app.driver;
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
    await waitForNoDialog(driver, 'the form to close');
    const remaining = Object.fromEntries((await callCommand(profile, 'get_spools')).map((s) => [s.name_en, s.weight_remaining]));
    assert.ok(Math.abs(remaining.Rot - 796.32) < 1e-9, String(remaining.Rot));
    assert.ok(Math.abs(remaining['Grün'] - 497.59) < 1e-9, String(remaining['Grün']));
    assert.equal(remaining.Schwarz, 900);
  });

  // Each comment style fills the form as the reader reads the file: the
  // same grams and proposed spools that `trolvin call read_print_file` gives.
  for (const name of [
    'two_slots_header_style.gcode',
    'length_only_flavor_style.gcode',
    'prusaslicer_2.5_cube.gcode',
    'slic3r_1.3_cube.gcode',
    'cura_4.13_griffin_cube.gcode',
  ]) {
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
      await waitForNoDialog(driver, 'the form to close');
    });
  }

  test('a file of unknown duration is recorded without one, and the list shows "–"', async () => {
    const file = join(profile.root, 'ohne_zeit.gcode');
    writeFileSync(file, '; filament used [g] = 4.2\n; filament_type = PLA\n; filament_colour = #FF0000\n');
    await driver.findElement(By.xpath('//button[normalize-space(.)="Druck aus Datei…"]')).click();
    await answerFileDialog(app.appPids[0], 'Druck aus Datei', file, { open: true });
    const form = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 15000);
    assert.equal(await form.findElement(By.css('#print-duration')).getAttribute('value'), '');
    assert.deepEqual(await formRows(form, 1), [{ grams: '4,2', spool: 'Rot' }]);
    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the form to close');
    const stored = (await callCommand(profile, 'get_prints')).find((print) => print.name === 'ohne_zeit');
    assert.equal(stored?.duration_s, null);
    const row = await driver.wait(
      until.elementLocated(By.xpath('//tbody//tr[.//td[contains(@class,"print-name")]//strong[normalize-space(.)="ohne_zeit"]]')),
      10000,
    );
    assert.equal(await row.findElement(By.css('.print-when .muted')).getText(), '–');
  });

  test('fills the form from a sliced 3MF plate, and saving lowers the proposed spools', async () => {
    const file = writeThreeMf(join(profile.root, 'halter.gcode.3mf'));
    const before = Object.fromEntries((await callCommand(profile, 'get_spools')).map((s) => [s.name_en, s.weight_remaining]));
    await driver.findElement(By.xpath('//button[normalize-space(.)="Druck aus Datei…"]')).click();
    await answerFileDialog(app.appPids[0], 'Druck aus Datei', file, { open: true });
    const form = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 15000);
    assert.equal(await form.findElement(By.css('#print-name')).getAttribute('value'), 'Halter aus 3MF');
    assert.equal(await form.findElement(By.css('#print-duration')).getAttribute('value'), '90');
    assert.deepEqual(await formRows(form, 2), [
      { grams: '12,5', spool: 'Rot' },
      { grams: '3,2', spool: 'Grün' },
    ]);
    await form.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the form to close');
    const after = Object.fromEntries((await callCommand(profile, 'get_spools')).map((s) => [s.name_en, s.weight_remaining]));
    assert.ok(Math.abs(before.Rot - 12.5 - after.Rot) < 1e-9, `${before.Rot} → ${after.Rot}`);
    assert.ok(Math.abs(before['Grün'] - 3.2 - after['Grün']) < 1e-9, `${before['Grün']} → ${after['Grün']}`);
  });

  test('a G-code file dropped on the window opens the form filled in, from another page too', async () => {
    await driver.findElement(By.xpath('//nav//button[normalize-space(.)="Projekte"]')).click();
    assert.equal(await dragFileOnto(FIXTURE, [700, 450]), 'dropped');
    const form = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 15000);
    assert.deepEqual(await formRows(form, 2), [
      { grams: '3,68', spool: 'Rot' },
      { grams: '2,41', spool: 'Grün' },
    ]);
    const active = await driver.findElement(By.css('nav [aria-current="page"]')).getText();
    assert.equal(active, 'Drucke');
    await form.findElement(By.xpath('.//button[normalize-space(.)="Abbrechen"]')).click();
    await waitForNoDialog(driver, 'the form to close');
  });
});
