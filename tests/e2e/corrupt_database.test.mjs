// A database file of random bytes: the window still opens, the page gets the
// clear error from its commands, and the file stays as it was.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { bridge, makeProfile, startApp, waitForPage } from './harness.mjs';

describe('a database file of random bytes', () => {
  let profile;
  let app;
  let driver;
  let garbage;
  before(async () => {
    profile = makeProfile();
    mkdirSync(profile.dataDir, { recursive: true });
    garbage = randomBytes(64 * 1024);
    writeFileSync(join(profile.dataDir, 'trolvin.db'), garbage);
    app = await startApp(profile);
    driver = app.driver;
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  test('the window opens with its page and the start-up error is on standard error', async () => {
    await waitForPage(driver);
    assert.equal(await driver.getTitle(), 'Trolvin');
    assert.match(app.output().stderr, /Fehler beim Initialisieren der Datenbank: .*file is not a database/);
  });

  test('the commands answer the clear error and the file is left untouched', async () => {
    for (const command of ['get_spools', 'get_custom_templates']) {
      assert.deepEqual(await bridge(driver, { op: 'invoke', command, args: {} }),
        { ok: false, error: 'file is not a database' }, command);
    }
    assert.ok(readFileSync(join(profile.dataDir, 'trolvin.db')).equals(garbage));
  });
});
