// Attacks on the shell's two doors that shell.test.mjs leaves out: encoded
// separators in page file paths, and app:// paths that try to leave the page's
// embedded assets.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { bridge, makeProfile, startApp, waitForPage } from './harness.mjs';

// Every file below the folder, as paths relative to it.
function listTree(root, prefix = '') {
  const found = [];
  for (const entry of readdirSync(join(root, prefix), { withFileTypes: true })) {
    const relative = join(prefix, entry.name);
    found.push(relative);
    if (entry.isDirectory()) found.push(...listTree(root, relative));
  }
  return found.sort();
}

describe('attacks on the page file access and the app scheme', () => {
  let profile;
  let app;
  let driver;
  before(async () => {
    profile = makeProfile();
    mkdirSync(profile.dataDir, { recursive: true });
    app = await startApp(profile);
    driver = app.driver;
    await waitForPage(driver);
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  test('encoded separators in page file paths never reach outside the data directory', async () => {
    const base = 'AppLocalData';
    const outsideBefore = listTree(profile.root).filter((path) => !path.startsWith('data'));
    // The file layer decodes nothing: an escape is part of a name, so each path
    // either names something inside the data directory literally or is refused.
    const paths = ['%2e%2e/ausserhalb.txt', '..%2fausserhalb.txt', '%2e%2e%2fausserhalb.txt', '..%2Fausserhalb.txt',
      '.%2e/ausserhalb.txt', '..\\ausserhalb.txt', '%2F..%2F..%2Fausserhalb.txt', 'a/%2e%2e/%2e%2e/ausserhalb.txt',
      '%252e%252e/ausserhalb.txt', '..%00.txt'];
    for (const path of paths) {
      const written = await bridge(driver, { op: 'write_text', base, path, contents: 'x' });
      if (written.ok) {
        const inside = join(profile.dataDir, path);
        assert.ok(statSync(inside).isFile(), `${path} was written elsewhere than its literal place`);
        assert.equal(readFileSync(inside, 'utf8'), 'x');
        assert.deepEqual(await bridge(driver, { op: 'read_text', base, path }), { ok: true, value: 'x' });
      } else {
        assert.equal(typeof written.error, 'string', path);
      }
      const made = await bridge(driver, { op: 'mkdir', base, path: `${path}-ordner`, recursive: true });
      if (made.ok) assert.ok(statSync(join(profile.dataDir, `${path}-ordner`)).isDirectory(), path);
    }
    // Nothing appeared or changed next to the data directory.
    assert.deepEqual(listTree(profile.root).filter((path) => !path.startsWith('data')), outsideBefore);
    assert.deepEqual(readdirSync(join(profile.root, 'data')), ['Trolvin']);
    assert.ok(!existsSync(join(profile.root, 'ausserhalb.txt')));
  });

  test('the app scheme serves nothing outside the embedded page assets', async () => {
    const results = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const look = async (url) => {
        try {
          const response = await fetch(url);
          return { url, status: response.status, body: (await response.text()).slice(0, 200) };
        } catch (error) {
          return { url, status: 0, body: String(error) };
        }
      };
      Promise.all(arguments[0].map(look)).then(done, (error) => done(String(error)));`,
    [
      // The window icon is embedded beside the page, under /app/trolvin/icons.
      'app://localhost/..%2ficons%2ftrolvin.png',
      'app://localhost/%2e%2e/icons/trolvin.png',
      'app://localhost/.%2e/.%2e/app/trolvin/icons/trolvin.png',
      'app://localhost/%2e%2e%2f%2e%2e%2f%2e%2e%2fetc%2fpasswd',
      'app://localhost/%2F..%2F..%2Fetc%2Fpasswd',
      'app://localhost//etc/passwd',
      'app://localhost/../../../../etc/passwd',
      'app://localhost/%252e%252e/icons/trolvin.png',
      'app://localhost/app.js%00.png',
      'app://localhost/index.html/../../icons/trolvin.png',
      'app://anderer-host/app.js',
      'app:///etc/passwd',
    ]);
    assert.ok(Array.isArray(results), String(results));
    for (const { url, status, body } of results) {
      assert.notEqual(status, 200, `${url} was served`);
      assert.doesNotMatch(body, /root:|PNG/, url);
    }
    // The page's own assets are still there: the refusals are not a broken scheme.
    const own = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      fetch('app://localhost/app.js').then((response) => done(response.status), (error) => done(String(error)));`);
    assert.equal(own, 200);
  });
});
