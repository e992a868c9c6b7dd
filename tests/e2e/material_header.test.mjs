// The material page's header in the real window: its title and buttons on
// one line at 1280 and 1440 px wide, right at the top of the page, and
// "Weitere ▾" opening and closing as the other menus do.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { goToPage, makeProfile, seedSpools, startWindow } from './harness.mjs';

// Every part of the header with its box, and how far the page's top is.
const HEADER_LAYOUT = `
  const header = document.querySelector('.material-header');
  const parts = [header.querySelector('h1'), ...header.querySelectorAll(':scope > button, :scope > div > button')];
  const shown = parts.filter((part) => part.getClientRects().length > 0);
  return {
    width: window.innerWidth,
    headerTop: header.getBoundingClientRect().top,
    strips: document.querySelectorAll('header.header-strip').length,
    parts: shown.map((part) => {
      const r = part.getBoundingClientRect();
      const style = getComputedStyle(part);
      const inside = ['paddingTop', 'paddingBottom', 'borderTopWidth', 'borderBottomWidth'].reduce((sum, key) => sum - parseFloat(style[key]), r.height);
      return { text: part.textContent.trim(), top: r.top, bottom: r.bottom, right: r.right, lines: Math.round(inside / parseFloat(style.lineHeight)) };
    }),
  };`;

describe('the material header', () => {
  let profile;
  let app;
  let driver;
  before(async () => {
    profile = makeProfile();
    await seedSpools(profile, [
      { name_en: 'Rot' },
      { name_en: 'Blau' },
    ]);
    app = await startWindow(profile);
    driver = app.driver;
    await goToPage(driver, 'Material');
    await driver.wait(until.elementLocated(By.css('.material-header')), 10000);
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const moreButton = () => driver.findElement(By.xpath('//button[normalize-space(.)="Weitere ▾"]'));
  const menuShown = async () => (await driver.findElement(By.css('.more-menu-list')).isDisplayed());

  for (const width of [1280, 1440]) {
    test(`keeps the title and every button on one line at ${width} px`, async () => {
      await driver.manage().window().setRect({ width, height: 900 });
      await driver.wait(async () => (await driver.executeScript('return window.innerWidth')) <= width, 10000, `the window at ${width} px`);
      const layout = await driver.executeScript(HEADER_LAYOUT);
      assert.ok(layout.width > width - 40, `the page is ${layout.width} px wide`);
      assert.equal(layout.strips, 0, 'an empty strip above the header');
      assert.ok(layout.headerTop < 48, `the header starts ${layout.headerTop} px down`);
      const texts = layout.parts.map((part) => part.text);
      for (const label of ['Materialverwaltung', '👁 Ansicht', '◫ Gruppieren', 'Weitere ▾', '+ Neue Spule']) assert.ok(texts.includes(label), texts.join(' | '));
      assert.ok(texts.some((text) => text.startsWith('🛒 Nachkaufen (')), texts.join(' | '));
      const [first] = layout.parts;
      for (const part of layout.parts) {
        assert.equal(part.lines, 1, `${part.text} wraps`);
        // Side by side: every box overlaps the title's line.
        assert.ok(part.top < first.bottom && part.bottom > first.top, `${part.text} below the line: ${JSON.stringify(part)}`);
        assert.ok(part.right <= layout.width, `${part.text} beyond the window`);
      }
    });
  }

  test('"Weitere ▾" holds the exchange files and the labels, and closes on Escape and on a click outside', async () => {
    assert.equal(await menuShown(), false);
    await moreButton().click();
    assert.equal(await menuShown(), true);
    const list = driver.findElement(By.css('.more-menu-list'));
    for (const label of ['Exportieren…', 'Importieren…', '🏷 Etiketten drucken (0)']) {
      assert.ok(await list.findElement(By.xpath(`.//button[normalize-space(.)="${label}"]`)).isDisplayed(), label);
    }
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => !(await menuShown()), 5000, 'the menu to close on Escape');

    await moreButton().click();
    assert.equal(await menuShown(), true);
    await driver.findElement(By.css('.material-header h1')).click();
    await driver.wait(async () => !(await menuShown()), 5000, 'the menu to close on a click outside');
  });
});
