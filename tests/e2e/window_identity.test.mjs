// The running window must be the one the launcher entry announces (same
// WM_CLASS as StartupWMClass) and carry the application icon.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { makeProfile, startApp, waitForPage } from './harness.mjs';

const run = promisify(execFile);
const desktopFile = new URL('../../data/de.trolvin.Trolvin.desktop', import.meta.url);

async function visibleWindow(appPids) {
  for (const pid of appPids) {
    const found = await run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)]).catch(() => ({ stdout: '' }));
    const ids = found.stdout.split('\n').filter(Boolean);
    if (ids.length > 0) return ids[0];
  }
  throw new Error('no visible trolvin window');
}

async function property(windowId, name, ...options) {
  const { stdout } = await run('xprop', ['-id', windowId, ...options, name]);
  return stdout;
}

describe('the window as the desktop sees it', () => {
  let profile;
  let app;
  let windowId;
  before(async () => {
    profile = makeProfile();
    app = await startApp(profile);
    await waitForPage(app.driver);
    windowId = await visibleWindow(app.appPids);
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  test('its WM_CLASS class is the launcher entry\'s StartupWMClass', async () => {
    const startupClass = readFileSync(desktopFile, 'utf8').match(/^StartupWMClass=(.*)$/m)?.[1];
    assert.ok(startupClass, 'the launcher entry names no StartupWMClass');
    const wmClass = (await property(windowId, 'WM_CLASS')).match(/= "([^"]*)", "([^"]*)"/);
    assert.ok(wmClass, 'the window has no WM_CLASS');
    assert.equal(wmClass[2], startupClass);
  });

  test('carries the 256 × 256 application icon', async () => {
    // Read as plain numbers; the first two are the width and height of the first image.
    const icon = await property(windowId, '_NET_WM_ICON', '-f', '_NET_WM_ICON', '32c', '-len', '16');
    assert.match(icon, /= 256, 256$/m);
  });
});
