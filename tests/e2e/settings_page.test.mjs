// "Einstellungen" in the real window offers what it says: the appearance it
// follows, the material table's row height (the table shows it at once), the
// printers' background monitor beside the "Drucker" page's, and sharing.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { goToPage, makeProfile, seedSpools, startWindow } from './harness.mjs';

describe('the settings page', () => {
  let profile;
  let app;
  let driver;
  before(async () => {
    profile = makeProfile();
    await seedSpools(profile, [{ name_en: 'Rot', location: 'Keller' }]);
    app = await startWindow(profile);
    driver = app.driver;
    await goToPage(driver, 'Einstellungen');
    await driver.wait(until.elementLocated(By.css('.settings-page')), 10000);
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const headings = () =>
    driver.executeScript(`return [...document.querySelectorAll('.settings-page h2')].map((h) => h.textContent.trim());`);

  test('begins with its sentence and offers the appearance, the printers and sharing', async () => {
    const intro = await driver.findElement(By.css('.settings-page > p')).getText();
    assert.equal(intro, 'Hier kannst du Trolvin konfigurieren.');
    const shown = await headings();
    for (const heading of ['🎨 Darstellung', '🖨️ Drucker', '🗄️ Datenbank-Backup']) assert.ok(shown.includes(heading), shown.join(' | '));
    const text = await driver.executeScript(`return document.querySelector('.settings-page').textContent;`);
    assert.ok(text.includes('Hell oder dunkel: Trolvin folgt der Darstellung deines Systems.'), 'no word on the appearance');
    assert.ok(text.includes('Im Netzwerk freigeben'), 'no sharing switch');
    // The monitor's switch as on "Drucker": where no user session of systemd answers, off and saying why.
    const monitor = await driver.wait(until.elementLocated(By.xpath('//label[normalize-space(.)="Im Hintergrund mitschreiben"]/input')), 10000);
    assert.equal(await monitor.getAttribute('type'), 'checkbox');
    assert.notEqual((await driver.findElement(By.css('.monitor-toggle .muted')).getText()).trim(), '');
  });

  test('"Kompakt" is stored and the material table draws compact rows', async () => {
    const compact = await driver.wait(until.elementLocated(By.xpath('//label[normalize-space(.)="Kompakt"]/input')), 10000);
    await compact.click();
    await driver.wait(() => {
      try {
        return JSON.parse(readFileSync(join(profile.dataDir, 'settings.json'), 'utf8')).tables.material.density === 'compact';
      } catch {
        return false;
      }
    }, 10000, 'the row height was not stored');
    await goToPage(driver, 'Material');
    await driver.wait(until.elementLocated(By.css('table.material-table.density-compact')), 10000);
    const height = await driver.executeScript(`return document.querySelector('tbody tr.spool-row').getBoundingClientRect().height;`);
    assert.ok(height <= 45, `a compact row is ${height} px high`);
  });
});
