import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { APP_ORIGIN, bridge, makeProfile, startApp, waitForPage } from './harness.mjs';

describe('the window and its page', () => {
  let profile;
  let app;
  before(async () => {
    profile = makeProfile();
    app = await startApp(profile);
    await waitForPage(app.driver);
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  test('opens with the title and loads the page from app://localhost', async () => {
    assert.equal(await app.driver.getTitle(), 'Trolvin');
    assert.ok((await app.driver.getCurrentUrl()).startsWith(APP_ORIGIN));
  });

  test('answers a command over the bridge', async () => {
    const answer = await bridge(app.driver, { op: 'invoke', command: 'get_spools', args: {} });
    assert.deepEqual(answer, { ok: true, value: [] });
  });
});
