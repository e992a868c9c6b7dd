// Export, import and restore in the real window: the files are picked in the
// shell's own file dialog, driven with keys as a user would.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Select, until } from 'selenium-webdriver';
import { answerFileDialog, dialogWindow, keysTo } from './desktop.mjs';
import { callCommand, makeProfile, seedSpools, startApp, waitForPage } from './harness.mjs';

function withProfile(seed) {
  const context = {};
  before(async () => {
    context.profile = makeProfile();
    await seed(context.profile);
    context.app = await startApp(context.profile);
    context.driver = context.app.driver;
    await waitForPage(context.driver);
    await context.driver.wait(until.elementLocated(By.css('.sidebar')), 10000);
  });
  after(async () => {
    await context.app?.stop();
    context.profile?.remove();
  });
  return context;
}

async function openPage(driver, label) {
  await driver.findElement(By.xpath(`//nav//button[normalize-space(.)="${label}"]`)).click();
}

async function statusText(driver, expected) {
  await driver.wait(async () => {
    for (const status of await driver.findElements(By.css('[role="status"]'))) {
      if ((await status.getText()).includes(expected)) return true;
    }
    return false;
  }, 20000, `the status "${expected}"`);
}

async function tableText(driver) {
  return driver.executeScript('return document.querySelector(".material-table")?.textContent ?? ""');
}

describe('export to CSV, change a cell, import it with the preview', () => {
  const context = withProfile((profile) => seedSpools(profile, [
    { manufacturer: 'Prusament', name_en: 'Galaxy Black', location: 'Regal oben' },
    { manufacturer: 'Sunlu', name_en: 'Matte Grey', location: 'Kiste' },
    { manufacturer: 'Sunlu', name_en: 'Reserve', location: 'Dachboden' },
  ]));

  test('the change is in the table and the journal after the import; a spool left out of the file stays', async () => {
    const { driver, app, profile } = context;
    const [pid] = app.appPids;
    const file = join(profile.root, 'bestand.csv');
    await openPage(driver, 'Material');
    await driver.wait(async () => (await tableText(driver)).includes('Regal oben'), 10000);

    // The page's exchange files are under "Weitere ▾"; the menu stays open through the file dialogs.
    await driver.findElement(By.xpath('//button[normalize-space(.)="Weitere ▾"]')).click();
    await driver.findElement(By.xpath('//button[normalize-space(.)="Exportieren…"]')).click();
    await answerFileDialog(pid, 'Spulen exportieren', file);
    await statusText(driver, '✅ 3 Spulen exportiert nach bestand.csv');

    const exported = readFileSync(file, 'utf8');
    assert.match(exported, /^id,manufacturer,name_en,/);
    const withoutReserve = exported.split('\r\n').filter((line) => !line.includes('Reserve')).join('\r\n');
    writeFileSync(file, withoutReserve.replace('Regal oben', 'Keller links'));

    await driver.findElement(By.xpath('//button[normalize-space(.)="Importieren…"]')).click();
    await answerFileDialog(pid, 'Spulen importieren', file, { open: true });
    const preview = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 20000);
    assert.match(await preview.getText(), /Import-Vorschau: bestand\.csv/);
    assert.match(await preview.getText(), /0 neu, 2 aktualisiert/);
    assert.match(await preview.getText(), /1 Spule steht nicht in der Datei und bleibt unverändert/);
    await preview.findElement(By.xpath('.//button[normalize-space(.)="Importieren"]')).click();
    await statusText(driver, '✅ Importiert aus bestand.csv: 0 neu, 2 aktualisiert');
    await driver.wait(async () => (await tableText(driver)).includes('Keller links'), 10000, 'the imported change');
    assert.doesNotMatch(await tableText(driver), /Regal oben/);
    assert.match(await tableText(driver), /Dachboden/);
    const [moved] = await callCommand(profile, 'get_journal', { kinds: ['moved'] });
    assert.deepEqual(moved?.details, { location: { old: 'Regal oben', new: 'Keller links' } });
  });
});

// The page's format, then its "Exportieren…": the shell's save dialog opens.
async function exportAs(driver, format) {
  const choice = await driver.wait(until.elementLocated(By.css('select[aria-label="Exportformat"]')), 10000);
  await new Select(choice).selectByValue(format);
  await driver.findElement(By.xpath('//button[normalize-space(.)="Exportieren…"]')).click();
}

describe('export the prints, the journal and the whole inventory', () => {
  const context = withProfile(async (profile) => {
    await seedSpools(profile, [{ manufacturer: 'Prusament', name_en: 'Galaxy Black', price: 25 }]);
    await callCommand(profile, 'record_print', {
      print: {
        name: 'Benchy', printed_at: '2026-12-15T14:30', duration_s: 5400, status: 'done', notes: '', project_id: null,
        usages: [{ spool_id: 1, grams: 34.5 }],
      },
    });
  });

  test('"Drucke" and "Protokoll" write their rows, the JSON inventory carries the prints', async () => {
    const { driver, app, profile } = context;
    const [pid] = app.appPids;

    await openPage(driver, 'Drucke');
    await driver.wait(until.elementLocated(By.xpath('//td[contains(@class,"print-name")][contains(., "Benchy")]')), 10000);
    const printsFile = join(profile.root, 'drucke.csv');
    await exportAs(driver, 'csv');
    await answerFileDialog(pid, 'Drucke exportieren', printsFile);
    await statusText(driver, '✅ 1 Zeile exportiert nach drucke.csv');
    const prints = readFileSync(printsFile, 'utf8').split('\r\n');
    assert.equal(prints[0], 'print_id,printed_at,name,status,duration_s,project_id,project_name,spool_id,spool_label,material,grams,cost,notes');
    // A spreadsheet's row: local time as it reads one, the cost to the cent.
    assert.equal(prints[1], '1,2026-12-15 14:30:00,Benchy,done,5400,,,1,Galaxy Black,PLA,34.5,0.86,');

    await openPage(driver, 'Protokoll');
    const journalFile = join(profile.root, 'protokoll.json');
    await exportAs(driver, 'json');
    await answerFileDialog(pid, 'Protokoll exportieren', journalFile);
    await statusText(driver, '✅ 2 Zeilen exportiert nach protokoll.json');
    assert.deepEqual(JSON.parse(readFileSync(journalFile, 'utf8')).journal.map((event) => event.kind), ['created', 'used']);

    await openPage(driver, 'Material');
    const inventoryFile = join(profile.root, 'bestand.json');
    await driver.findElement(By.xpath('//button[normalize-space(.)="Weitere ▾"]')).click();
    await exportAs(driver, 'json');
    await answerFileDialog(pid, 'Spulen exportieren', inventoryFile);
    await statusText(driver, '✅ 1 Spule exportiert nach bestand.json');
    const inventory = JSON.parse(readFileSync(inventoryFile, 'utf8'));
    assert.deepEqual(inventory.prints.map((print) => [print.name, print.usages]), [
      ['Benchy', [{ spool_id: 1, grams: 34.5, material: 'PLA', price_per_gram: 0.025 }]],
    ]);
    assert.equal(inventory.journal.length, 2);
  });
});

describe('restore a backup after deleting spools', () => {
  const context = withProfile(async (profile) => {
    await seedSpools(profile, [
      { manufacturer: 'Prusament', name_en: 'Galaxy Black' },
      { manufacturer: 'Sunlu', name_en: 'Matte Grey' },
      { manufacturer: 'Elegoo', name_en: 'Rapid PLA' },
    ]);
    context.backup = await callCommand(profile, 'create_manual_backup');
    writeFileSync(join(profile.dataDir, 'backups', 'trolvin_2020-01-01_000000.db'), 'kein SQLite');
    for (const id of [1, 2, 3]) await callCommand(profile, 'delete_spool', { id });
  });

  test('a damaged backup cannot be chosen; the sound one brings the spools back', async () => {
    const { driver, app } = context;
    const [pid] = app.appPids;
    await openPage(driver, 'Einstellungen');
    const entries = await driver.wait(until.elementsLocated(By.css('.backup-entries li')), 10000);
    assert.equal(entries.length, 2);
    assert.match(await entries[0].getText(), /3 Spulen/);
    // Each backup to the second of its name, so that two in one minute differ.
    const [, y, mo, d, h, mi, se] = /trolvin_(\d{4})-(\d{2})-(\d{2})_(\d{2})(\d{2})(\d{2})/.exec(context.backup);
    assert.ok((await entries[0].getText()).includes(`${d}.${mo}.${y}, ${h}:${mi}:${se}`), await entries[0].getText());
    assert.match(await entries[1].getText(), /01\.01\.2020, 00:00:00.*beschädigt/s);
    const reasons = async () =>
      Promise.all(
        (await driver.findElements(By.css('.backup-entries li'))).map(async (entry) => {
          const shown = await entry.findElements(By.css('.backup-reason'));
          return shown.length ? shown[0].getText() : null;
        }),
      );
    assert.deepEqual(await reasons(), ['manuell', null]);
    const radios = await driver.findElements(By.css('.backup-entries input[type="radio"]'));
    assert.equal(await radios[1].isEnabled(), false);
    const restore = driver.findElement(By.xpath('//button[normalize-space(.)="Wiederherstellen"]'));
    assert.equal(await restore.isEnabled(), false);

    await radios[0].click();
    await restore.click();
    await keysTo(await dialogWindow(pid, 'Wiederherstellen'), 'Return');
    await statusText(driver, '✅ Wiederhergestellt');
    // The state replaced by the restore is the newest backup now, told apart from the manual one.
    await driver.wait(async () => (await reasons()).length === 3, 10000, 'the safety backup listed');
    assert.deepEqual(await reasons(), ['vor Wiederherstellung', 'manuell', null]);

    await openPage(driver, 'Material');
    await driver.wait(async () => {
      const text = await tableText(driver);
      return ['Prusament', 'Sunlu', 'Elegoo'].every((maker) => text.includes(maker));
    }, 10000, 'the restored spools');
  });
});
