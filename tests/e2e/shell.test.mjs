import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { findWindows, keysTo, sleep, waitFor } from './desktop.mjs';
import { APP_ORIGIN, ERROR_TEXT, bridge, makeProfile, startApp, waitForPage } from './harness.mjs';

describe('the window and its page', () => {
  let profile;
  let app;
  let driver;
  let outside;
  before(async () => {
    profile = makeProfile();
    outside = join(profile.root, 'outside');
    mkdirSync(outside);
    writeFileSync(join(outside, 'secret.txt'), 'geheim');
    mkdirSync(profile.dataDir, { recursive: true });
    symlinkSync(outside, join(profile.dataDir, 'raus'));
    app = await startApp(profile);
    driver = app.driver;
    await waitForPage(driver);
    // A mark that a reload or navigation would wipe out.
    await driver.executeScript('window.__pageMark = "unverändert";');
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const pageMark = () => driver.executeScript('return window.__pageMark ?? null');

  test('opens with the title and loads the page from app://localhost', async () => {
    assert.equal(await driver.getTitle(), 'Trolvin');
    assert.ok((await driver.getCurrentUrl()).startsWith(APP_ORIGIN));
  });

  test('answers a command over the bridge', async () => {
    const answer = await bridge(driver, { op: 'invoke', command: 'get_spools', args: {} });
    assert.deepEqual(answer, { ok: true, value: [] });
  });

  test('answers calls sent together one by one, each with its own result', async () => {
    const answers = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const errorText = ${ERROR_TEXT};
      const send = (message) => window.webkit.messageHandlers.bridge.postMessage(message)
        .then((text) => ({ ok: true, value: JSON.parse(text) }), (error) => ({ ok: false, error: errorText(error) }));
      Promise.all([
        send({ op: 'invoke', command: 'greet', args: { name: 'Erste' } }),
        send({ op: 'invoke', command: 'gibt_es_nicht', args: {} }),
        send({ op: 'invoke', command: 'greet', args: { name: 'Zweite' } }),
        send({ op: 'exists', base: 'AppLocalData', path: 'settings.json' }),
      ]).then(done);`);
    assert.equal(answers[0].ok, true);
    assert.match(answers[0].value, /Erste/);
    assert.deepEqual(answers[1], { ok: false, error: 'command `gibt_es_nicht` not found' });
    assert.match(answers[2].value, /Zweite/);
    assert.equal(answers[3].ok, true);
    assert.equal(typeof answers[3].value, 'boolean');
  });

  test('rejects an unknown command and bad arguments with the error string', async () => {
    assert.deepEqual(await bridge(driver, { op: 'invoke', command: 'gibt_es_nicht', args: {} }),
      { ok: false, error: 'command `gibt_es_nicht` not found' });
    const bad = await bridge(driver, { op: 'invoke', command: 'delete_spool', args: { id: -1 } });
    assert.equal(bad.ok, false);
    assert.match(bad.error, /`id`.*`delete_spool`/);
    const odd = await bridge(driver, 'kein Objekt');
    assert.equal(odd.ok, false);
  });

  test('an error text that holds a NUL reaches the page whole', async () => {
    const path = 'a\u0000b.json';
    assert.deepEqual(await bridge(driver, { op: 'write_text', base: 'AppLocalData', path, contents: 'x' }),
      { ok: false, error: `Zugriff verweigert: „${path}“ liegt nicht im Datenverzeichnis` });
  });

  test('reads and writes files inside the data directory only', async () => {
    const base = 'AppLocalData';
    assert.deepEqual(await bridge(driver, { op: 'write_text', base, path: 'settings.json', contents: '{"a":"ä"}' }),
      { ok: true, value: null });
    assert.equal(readFileSync(join(profile.dataDir, 'settings.json'), 'utf8'), '{"a":"ä"}');
    assert.deepEqual(await bridge(driver, { op: 'read_text', base, path: 'settings.json' }),
      { ok: true, value: '{"a":"ä"}' });
    assert.deepEqual(await bridge(driver, { op: 'exists', base, path: 'settings.json' }), { ok: true, value: true });
    assert.deepEqual(await bridge(driver, { op: 'mkdir', base, path: '', recursive: true }), { ok: true, value: null });

    const refused = [
      { op: 'write_text', base, path: '../ausserhalb.txt', contents: 'x' },
      { op: 'write_text', base, path: join(outside, 'neu.txt'), contents: 'x' },
      { op: 'write_text', base, path: 'raus/neu.txt', contents: 'x' },
      { op: 'read_text', base, path: 'raus/secret.txt' },
      { op: 'mkdir', base, path: 'raus/ordner', recursive: true },
      { op: 'exists', base, path: '../outside/secret.txt' },
      { op: 'write_text', base: 'Home', path: 'x.txt', contents: 'x' },
      // Inside the data directory, but not the page's own files.
      { op: 'write_text', base, path: 'trolvin.db', contents: 'x' },
      { op: 'read_text', base, path: 'trolvin.db' },
      { op: 'mkdir', base, path: 'a/b', recursive: true },
    ];
    for (const message of refused) {
      const answer = await bridge(driver, message);
      assert.equal(answer.ok, false, JSON.stringify(message));
      assert.equal(typeof answer.error, 'string');
    }
    assert.ok(!existsSync(join(profile.dataDir, '..', 'ausserhalb.txt')));
    assert.ok(!existsSync(join(outside, 'neu.txt')));
    assert.ok(!existsSync(join(outside, 'ordner')));
    assert.ok(!existsSync(join(profile.dataDir, 'a')));
    assert.notEqual(readFileSync(join(profile.dataDir, 'trolvin.db'), 'latin1'), 'x');
  });

  test('serves its assets with their types and its policy, and 404 for the rest', async () => {
    const result = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const look = async (path) => {
        const response = await fetch(path);
        return { status: response.status, type: response.headers.get('content-type'),
                 csp: response.headers.get('content-security-policy') };
      };
      Promise.all(['app://localhost/app.js', 'app://localhost/index.html', 'app://localhost/app.css',
                   'app://localhost/gibt-es-nicht.js'].map(look))
        .then(done, (error) => done(String(error)));`);
    assert.ok(Array.isArray(result), String(result));
    const [script, page, style, missing] = result;
    assert.equal(script.status, 200);
    assert.match(script.type, /^text\/javascript/);
    assert.match(page.type, /^text\/html/);
    assert.match(style.type, /^text\/css/);
    assert.match(page.csp, /default-src 'self'/);
    assert.match(page.csp, /frame-src 'none'/);
    assert.equal(missing.status, 404);
  });

  test('allows no frames, not even of its own page', async () => {
    const violated = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      document.addEventListener('securitypolicyviolation', (event) => done(event.effectiveDirective), { once: true });
      const frame = document.createElement('iframe');
      frame.src = 'app://localhost/index.html';
      document.body.append(frame);
      setTimeout(() => done('no violation'), 3000);`);
    assert.equal(violated, 'frame-src');
    await driver.executeScript('document.querySelectorAll("iframe").forEach((frame) => frame.remove());');
  });

  test('F5, Ctrl+R, Ctrl+P, Ctrl+F and the right click do nothing; Ctrl+Alt+P is left alone', async () => {
    await driver.executeScript(`
      window.__keys = [];
      document.addEventListener('keydown', (event) => window.__keys.push(
        { key: event.key.toLowerCase(), ctrl: event.ctrlKey, alt: event.altKey, prevented: event.defaultPrevented }));
      window.__menus = [];
      document.addEventListener('contextmenu', (event) => window.__menus.push(event.defaultPrevented));`);
    const body = await driver.findElement({ css: 'body' });
    await driver.actions().sendKeys(Key.F5).perform();
    await driver.actions().keyDown(Key.CONTROL).sendKeys('r').keyUp(Key.CONTROL).perform();
    await driver.actions().keyDown(Key.CONTROL).sendKeys('p').keyUp(Key.CONTROL).perform();
    await driver.actions().keyDown(Key.CONTROL).sendKeys('f').keyUp(Key.CONTROL).perform();
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.ALT).sendKeys('p').keyUp(Key.ALT).keyUp(Key.CONTROL).perform();
    await driver.actions().contextClick(body).perform();
    await sleep(500);

    const keys = await driver.executeScript('return window.__keys');
    const pressed = (key, alt = false) => keys.find((entry) => entry.key === key && entry.alt === alt);
    for (const key of ['f5', 'r', 'p', 'f']) {
      assert.equal(pressed(key)?.prevented, true, `${key}: ${JSON.stringify(keys)}`);
    }
    assert.equal(pressed('p', true)?.prevented, false, JSON.stringify(keys));
    assert.deepEqual(await driver.executeScript('return window.__menus'), [true]);
    assert.equal(await pageMark(), 'unverändert');
  });

  test('refuses to navigate away and to open windows', async () => {
    const handles = await driver.getAllWindowHandles();
    for (const target of ['http://example.com/', 'file:///etc/passwd', 'about:blank']) {
      await driver.executeScript('location.href = arguments[0];', target);
      await sleep(500);
      assert.ok((await driver.getCurrentUrl()).startsWith(APP_ORIGIN), target);
      assert.equal(await pageMark(), 'unverändert', target);
    }
    assert.equal(await driver.executeScript('return window.open("app://localhost/index.html")'), null);
    await driver.executeScript(`
      const link = document.createElement('a');
      link.href = 'app://localhost/index.html';
      link.target = '_blank';
      link.id = 'neues-fenster';
      link.textContent = 'neu';
      document.body.append(link);`);
    await driver.findElement({ id: 'neues-fenster' }).click();
    await sleep(500);
    assert.deepEqual(await driver.getAllWindowHandles(), handles);
    assert.equal(await pageMark(), 'unverändert');
    await driver.executeScript('document.getElementById("neues-fenster").remove();');
  });

  test('shows the page\'s message and yes/no dialogs natively', async () => {
    const [pid] = app.appPids;
    const dialogWindow = async (title) => (await waitFor(async () => {
      const found = await findWindows(title, pid);
      return found.length ? found : null;
    }, `the dialog "${title}"`)).at(-1);
    const startDialog = (message) => driver.executeScript(`
      window.__dialog = undefined;
      const errorText = ${ERROR_TEXT};
      window.webkit.messageHandlers.bridge.postMessage(arguments[0]).then(
        (text) => { window.__dialog = { ok: true, value: JSON.parse(text) }; },
        (error) => { window.__dialog = { ok: false, error: errorText(error) }; });`, message);
    const settled = () => waitFor(() => driver.executeScript('return window.__dialog ?? null'), 'the dialog answer');

    await startDialog({ op: 'ask', text: 'Wirklich löschen?', title: 'Löschen', kind: 'warning' });
    await keysTo(await dialogWindow('Löschen'), 'Return');
    assert.deepEqual(await settled(), { ok: true, value: true });

    await startDialog({ op: 'ask', text: 'Wirklich löschen?', title: 'Löschen', kind: 'warning' });
    await keysTo(await dialogWindow('Löschen'), 'Escape');
    assert.deepEqual(await settled(), { ok: true, value: false });

    await startDialog({ op: 'message', text: 'Gespeichert.', title: 'Hinweis', kind: 'info' });
    await keysTo(await dialogWindow('Hinweis'), 'Return');
    assert.deepEqual(await settled(), { ok: true, value: null });
  });
});
