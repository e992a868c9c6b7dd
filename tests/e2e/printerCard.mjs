// The pages "Drucker" and "Drucke" as the printers' journeys use them: a
// printer's card found again after each redraw, a wait on its text, the form
// of a new printer filled and tested ("Verbindung testen") without saving it
// yet, and the print its job left.
import assert from 'node:assert/strict';
import { By, until } from 'selenium-webdriver';
import { callCommand, goToPage } from './harness.mjs';

export function printerCard(driver, name) {
  return driver.wait(until.elementLocated(By.xpath(`//section[contains(@class,"printer-card")][.//h2[normalize-space(.)="${name}"]]`)),
    15000, `the card of ${name}`);
}

export function waitForPrinterCard(driver, name, what, check, ms = 20000) {
  return driver.wait(async () => {
    try {
      return check(await (await printerCard(driver, name)).getText());
    } catch (error) {
      if (error.name === 'StaleElementReferenceError') return false;
      throw error;
    }
  }, ms, what);
}

// `fields`: each field's id and what is typed into it. Answers the open form
// and the text of the test's result.
export async function testNewPrinter(driver, kind, fields) {
  await driver.findElement(By.xpath('//button[normalize-space(.)="+ Drucker hinzufügen"]')).click();
  const form = await driver.wait(until.elementLocated(By.css('[role="dialog"]')), 10000);
  await form.findElement(By.css(`#printer-kind option[value="${kind}"]`)).click();
  for (const [id, text] of Object.entries(fields)) await form.findElement(By.id(id)).sendKeys(text);
  await form.findElement(By.xpath('.//button[normalize-space(.)="Verbindung testen"]')).click();
  const result = await driver.wait(until.elementLocated(By.css('[role="dialog"] .printer-test-result')), 30000, 'the test\'s result');
  return { form, result: await result.getText() };
}

// The one print a printer's job left: its row in "Drucke" with the printer's
// name and its grams, the print as answered (done, the printer's, the grams on
// `spool`), and the spool lowered from a full 1000 g by them.
export async function expectPrinterPrint(driver, profile, { printer, name, spool, grams }) {
  await goToPage(driver, 'Drucke');
  const row = await driver.wait(
    until.elementLocated(By.xpath(`//tr[.//td[contains(@class,"print-name")][contains(., "${name}")]]`)), 30000, 'the printer\'s print to appear');
  const rowText = await row.getText();
  assert.match(rowText, new RegExp(printer));
  assert.match(rowText, new RegExp(`${String(grams).replace('.', '[,.]')} g`));

  const [stored] = await callCommand(profile, 'get_printers');
  const prints = await callCommand(profile, 'get_prints');
  assert.deepEqual(prints.map(({ name: printName, status, printer_id, usages }) => ({ name: printName, status, printer_id, usages })), [
    { name, status: 'done', printer_id: stored.id, usages: [{ spool_id: spool.id, grams }] },
  ]);
  assert.equal((await callCommand(profile, 'get_spool', { id: spool.id })).weight_remaining, 1000 - grams);
}
