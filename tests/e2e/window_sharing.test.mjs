// "Im Netzwerk freigeben" in the real window: switched on, the window itself
// serves on its own loop (the address and port last served on: loopback
// here); a device paired by the QR code on the page reaches the inventory with
// its token, "Entfernen" shuts it out, labels carry the phone link, and
// switching off closes the port.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { request } from 'node:https';
import { connect } from 'node:net';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { bridge, makeProfile, seedSpools, serveOnLoopback, startWindow, waitForNone } from './harness.mjs';

// A short `trolvin serve` on loopback leaves its address and port behind:
// the window serves there too, on a port the system handed out.
async function rememberLoopbackPort(profile) {
  const server = await serveOnLoopback(profile);
  const ended = new Promise((done) => server.child.once('exit', done));
  server.child.kill('SIGTERM');
  await ended;
  return server.port;
}

function certificatePem(dataDir) {
  const pem = readFileSync(join(dataDir, 'server-identity.pem'), 'utf8');
  return pem.slice(pem.indexOf('-----BEGIN CERTIFICATE-----'));
}

// One call as the phone makes it: HTTPS trusting only the server's own certificate.
function phoneCall(port, ca, token, command, args) {
  return new Promise((resolve, reject) => {
    const body = JSON.stringify(args);
    const req = request(
      {
        host: '127.0.0.1',
        port,
        method: 'POST',
        path: `/api/v1/call/${command}`,
        ca,
        agent: false,
        timeout: 10000,
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) },
      },
      (res) => {
        let text = '';
        res.on('data', (chunk) => { text += chunk; });
        res.on('end', () => resolve({ status: res.statusCode, text }));
      },
    );
    req.on('timeout', () => req.destroy(new Error('no answer')));
    req.on('error', reject);
    req.end(body);
  });
}

function portOpen(port) {
  return new Promise((resolve) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

describe('sharing the inventory from the window', () => {
  let profile;
  let app;
  let driver;
  let port;
  let spool;
  let pairUrl;
  before(async () => {
    profile = makeProfile();
    [spool] = await seedSpools(profile, [{ name_en: 'Geteilte Rolle', location: 'Regal 3' }]);
    port = await rememberLoopbackPort(profile);
    assert.equal(await portOpen(port), false, 'the short serve has ended');
    profile.env.TROLVIN_PRINT_TO_FILE = join(profile.root, 'labels.pdf');
    app = await startWindow(profile);
    driver = app.driver;
    await driver.findElement(By.xpath('//nav//button[normalize-space(.)="Einstellungen"]')).click();
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const sharingSwitch = () => driver.findElement(By.xpath('//label[normalize-space(.)="Im Netzwerk freigeben"]/input'));

  test('switched on, the window shows its address and fingerprint and listens', async () => {
    await driver.wait(async () => (await sharingSwitch()).isEnabled(), 10000);
    await (await sharingSwitch()).click();
    const fingerprint = await driver.wait(until.elementLocated(By.css('.sharing-fingerprint')), 10000);
    const { value: sharing } = await bridge(driver, { op: 'invoke', command: 'get_network_sharing', args: {} });
    assert.equal(await fingerprint.getText(), sharing.fingerprint);
    assert.match(sharing.fingerprint, /^SHA256:([0-9A-F]{2}:){31}[0-9A-F]{2}$/);
    assert.equal(await driver.findElement(By.css('.sharing-address')).getText(), `https://127.0.0.1:${port}`);
    assert.equal(await portOpen(port), true);
  });

  test('a device paired by the QR code reaches the inventory with its token', async () => {
    await driver.findElement(By.xpath('//label[contains(., "Gerätename")]/input')).sendKeys('Handy');
    await driver.findElement(By.xpath('//button[normalize-space(.)="Gerät koppeln"]')).click();
    const code = await driver.wait(until.elementLocated(By.css('svg.sharing-qr')), 10000);
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', code);
    await driver.wait(until.elementLocated(By.xpath('//td[normalize-space(.)="Handy"]')), 10000);

    // The code on the screen is read as a camera would.
    const picture = join(profile.root, 'pairing.png');
    writeFileSync(picture, Buffer.from(await driver.takeScreenshot(), 'base64'));
    const { stdout } = await promisify(execFile)('zbarimg', ['--quiet', '--raw', '-Sdisable', '-Sqrcode.enable', picture]);
    pairUrl = stdout.trim();
    const { value: sharing } = await bridge(driver, { op: 'invoke', command: 'get_network_sharing', args: {} });
    const link = /^https:\/\/127\.0\.0\.1:(\d+)\/#token=([0-9a-f]{64})&fingerprint=(SHA256:[0-9A-F:]+)$/.exec(pairUrl);
    assert.ok(link, pairUrl);
    assert.equal(Number(link[1]), port);
    assert.equal(link[3], sharing.fingerprint);

    const answer = await phoneCall(port, certificatePem(profile.dataDir), link[2], 'get_spool', { id: spool.id });
    assert.equal(answer.status, 200, answer.text);
    assert.equal(JSON.parse(answer.text).name_en, 'Geteilte Rolle');
    // The window's own commands keep answering while it serves.
    const { value: spools } = await bridge(driver, { op: 'invoke', command: 'get_spools', args: {} });
    assert.equal(spools.length, 1);

    // A device's write, made beside the window's thread, is what the window reads next, and moves its change token.
    const { value: before } = await bridge(driver, { op: 'invoke', command: 'get_change_token', args: {} });
    const weighed = await phoneCall(port, certificatePem(profile.dataDir), link[2], 'set_remaining', { id: spool.id, grams: 432 });
    assert.equal(weighed.status, 200, weighed.text);
    const { value: seen } = await bridge(driver, { op: 'invoke', command: 'get_spool', args: { id: spool.id } });
    assert.equal(seen.weight_remaining, 432);
    const { value: after } = await bridge(driver, { op: 'invoke', command: 'get_change_token', args: {} });
    assert.notEqual(after, before);
  });

  test('"Entfernen" revokes the device: its token is refused after', async () => {
    const token = /#token=([0-9a-f]{64})/.exec(pairUrl)[1];
    await driver.findElement(By.xpath('//tr[td[normalize-space(.)="Handy"]]//button[normalize-space(.)="Entfernen"]')).click();
    await waitForNone(driver, By.xpath('//td[normalize-space(.)="Handy"]'), 'the removed device stayed listed');
    const { value: devices } = await bridge(driver, { op: 'invoke', command: 'get_device_tokens', args: {} });
    assert.deepEqual(devices, []);
    const answer = await phoneCall(port, certificatePem(profile.dataDir), token, 'get_spool', { id: spool.id });
    assert.equal(answer.status, 401);
  });

  test('labels carry the phone link while sharing is on', async () => {
    await driver.findElement(By.xpath('//nav//button[normalize-space(.)="Material"]')).click();
    await driver.wait(until.elementLocated(By.css('input[aria-label="alle auswählen"]')), 10000).click();
    const printButton = await driver.wait(until.elementLocated(By.xpath('//button[normalize-space(.)="🏷 Etiketten drucken (1)"]')), 5000);
    await driver.findElement(By.xpath('//button[normalize-space(.)="Weitere ▾"]')).click();
    await printButton.click();
    const url = `https://127.0.0.1:${port}/s/${spool.id}`;
    await driver.wait(until.elementLocated(By.css(`svg.label-qr[aria-label="${url}"]`)), 10000);
    await driver.findElement(By.xpath('//div[@role="dialog"]//button[normalize-space(.)="Schließen"]')).click();
  });

  test('switched off, the port closes', async () => {
    await driver.findElement(By.xpath('//nav//button[normalize-space(.)="Einstellungen"]')).click();
    await driver.wait(async () => (await sharingSwitch()).isSelected(), 10000);
    await (await sharingSwitch()).click();
    await waitForNone(driver, By.css('.sharing-fingerprint'), 'the fingerprint stayed shown');
    await driver.wait(async () => !(await portOpen(port)), 5000, 'the port stayed open');
  });
});
