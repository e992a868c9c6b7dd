// The phone view in a real browser: Debian's chromium, headless at 390×844,
// trusting only the served certificate (by its public key's hash, never with
// verification turned off), paired through the pairing link, then a label's
// URL opened, a weigh-in made and the spool loaded into a printer's slot.
import { createHash, X509Certificate } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { Builder, By, until } from 'selenium-webdriver';
import chrome from 'selenium-webdriver/chrome.js';
import { callCommand, freePort, makeProfile, seedSpools, serveOnLoopback } from './harness.mjs';

function publicKeyHash(dataDir) {
  const pem = readFileSync(join(dataDir, 'server-identity.pem'), 'utf8');
  const certificate = new X509Certificate(pem.slice(pem.indexOf('-----BEGIN CERTIFICATE-----')));
  const spki = certificate.publicKey.export({ type: 'spki', format: 'der' });
  return { hash: createHash('sha256').update(spki).digest('base64'), certificate };
}

let profile;
let server;
let browser;
let spool;

before(async () => {
  profile = makeProfile();
  [spool] = await seedSpools(profile, [
    { name_en: 'PLA #7', location: 'Regal 2', weight_total: 1000, weight_empty: 250, weight_remaining: 800 },
  ]);
  server = await serveOnLoopback(profile);
  const { hash } = publicKeyHash(profile.dataDir);
  const options = new chrome.Options()
    .setChromeBinaryPath('/usr/bin/chromium')
    // A headless window is at least 500 px wide; the phone's screen is emulated.
    .setMobileEmulation({ deviceMetrics: { width: 390, height: 844, pixelRatio: 3, touch: true } })
    .addArguments(
      '--headless=new',
      '--window-size=390,844',
      `--ignore-certificate-errors-spki-list=${hash}`,
      `--user-data-dir=${join(profile.root, 'chromium')}`,
      '--no-sandbox',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-pings',
      '--disable-domain-reliability',
      // Every name but the loopback address resolves to nothing: the browser reaches no other host.
      '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
    );
  browser = await new Builder()
    .forBrowser('chrome')
    .setChromeOptions(options)
    .setChromeService(new chrome.ServiceBuilder('/usr/bin/chromedriver'))
    .build();
});

after(async () => {
  await browser?.quit();
  server?.child.kill('SIGTERM');
  profile?.remove();
});

test('the pairing link names this server and its certificate, and pairs the phone', async () => {
  const made = await callCommand(profile, 'create_device_token', { name: 'Handy', access: 'write' });
  const { certificate } = publicKeyHash(profile.dataDir);
  assert.equal(`SHA256:${certificate.fingerprint256}`, server.fingerprint);
  assert.equal(made.pair_url, `https://127.0.0.1:${server.port}/#token=${made.token}&fingerprint=${server.fingerprint}`);

  await browser.get(made.pair_url);
  await browser.wait(until.elementLocated(By.css('input[aria-label="Filter"]')), 15000);
  await browser.wait(until.elementLocated(By.xpath("//span[text()='PLA #7']")), 15000);
  assert.equal(await browser.executeScript('return localStorage.getItem("trolvin.deviceToken")'), made.token);
  const address = await browser.getCurrentUrl();
  assert.ok(!address.includes(made.token), address);
  // The small view fits the phone's width.
  const [width, scrollWidth] = await browser.executeScript(
    'return [document.documentElement.clientWidth, document.documentElement.scrollWidth]',
  );
  assert.ok(width >= 360 && width <= 430, `width ${width}`);
  assert.ok(scrollWidth <= width, `scrolls sideways: ${scrollWidth} > ${width}`);
});

test("a label's URL opens the spool's card and a weigh-in stores the remaining weight", async () => {
  await browser.get(`https://127.0.0.1:${server.port}/s/${spool.id}`);
  const heading = await browser.wait(until.elementLocated(By.css('h1')), 15000);
  assert.equal(await heading.getText(), 'PLA #7');
  assert.equal(await browser.findElement(By.css('[data-testid="place"]')).getText(), 'Regal 2');
  const meter = await browser.findElement(By.css('[role="meter"]'));
  assert.equal(await meter.getAttribute('aria-valuenow'), '80');

  await browser.findElement(By.xpath("//button[text()='Wiegen']")).click();
  const gross = await browser.wait(until.elementLocated(By.id('weigh-gross')), 5000);
  await gross.sendKeys('512');
  await browser.findElement(By.xpath("//button[text()='Speichern']")).click();
  await browser.wait(async () => (await meter.getAttribute('aria-valuenow')) === '26', 10000);

  const stored = await callCommand(profile, 'get_spool', { id: spool.id });
  assert.equal(stored.weight_remaining, 262);
});

test('"In Drucker laden" on the card puts the spool into the chosen slot', async () => {
  // Nothing listens there, and the server runs no printer links: the printer is only stored.
  const port = await freePort();
  const printer = await callCommand(profile, 'save_printer', {
    printer: { name: 'X1C', kind: 'bambu', host: '127.0.0.1', port, serial: '00M09A350100123' },
  });
  await browser.get(`https://127.0.0.1:${server.port}/s/${spool.id}`);
  const slot = await browser.wait(until.elementLocated(By.css('[data-testid="slot"]')), 15000);
  assert.equal(await slot.getText(), '—');

  await browser.findElement(By.xpath("//button[text()='In Drucker laden']")).click();
  const slotChoice = await browser.wait(until.elementLocated(By.id('load-slot')), 5000);
  assert.equal(await browser.findElement(By.id('load-printer')).getAttribute('value'), String(printer.id));
  await slotChoice.findElement(By.xpath("./option[text()='AMS 1 · Slot 2']")).click();
  await browser.findElement(By.xpath("//button[text()='Speichern']")).click();
  await browser.wait(async () => (await slot.getText()) === 'X1C · AMS 1 · Slot 2', 10000, 'the card to name the slot');

  const [stored] = await callCommand(profile, 'get_printers');
  assert.deepEqual(stored.slots.filter((s) => s.spool_id !== null).map((s) => [s.slot, s.spool_id]), [[1, spool.id]]);
});
