// A second writer beside the window: what another program stores while the
// editor is open survives the editor's save of another field.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { callCommand, makeProfile, seedSpools, startWindow, waitForNoDialog } from './harness.mjs';

describe('a second writer while the editor is open', () => {
  let profile;
  let app;
  let driver;
  let seeded;
  before(async () => {
    profile = makeProfile();
    [seeded] = await seedSpools(profile, [{ name_en: 'Zweitschreiber', location: 'Regal 1', weight_remaining: 1000, purchase_date: '2026-05-01' }]);
    app = await startWindow(profile);
    driver = app.driver;
    await driver.findElement(By.xpath('//nav//button[normalize-space(.)="Material"]')).click();
    await driver.wait(until.elementLocated(By.css('tbody .spool-row .cell-label')), 10000, 'the spool was not listed');
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  test('a remaining weight set by `trolvin call` meanwhile survives a save of the place', async () => {
    await driver.findElement(By.xpath('//tbody//tr[contains(@class,"spool-row")]//td[normalize-space(.)="Zweitschreiber"]')).click();
    const editor = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000, 'the editor did not open');
    await callCommand(profile, 'set_remaining', { id: seeded.id, grams: 400 });

    const place = await editor.findElement(By.id('spool-location'));
    await place.clear();
    await place.sendKeys('Trockenbox');
    await editor.findElement(By.xpath('.//button[normalize-space(.)="Speichern"]')).click();
    await waitForNoDialog(driver, 'the editor to close');

    const stored = await callCommand(profile, 'get_spool', { id: seeded.id });
    assert.equal(stored.location, 'Trockenbox');
    assert.equal(stored.weight_remaining, 400);
    // The journal tells both changes, the second writer's first.
    const journal = await callCommand(profile, 'get_journal', { spool_id: seeded.id });
    const kinds = journal.map((event) => event.kind);
    assert.deepEqual(kinds, ['moved', 'corrected', 'created'], JSON.stringify(journal));
    assert.equal(journal[0].weight_after, 400);
  });
});
