import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, test } from 'node:test';
import { chooseFromFileMenu, chooseInfoItem, closeWindow, dialogWindow, findWindows, keysToDialog, launch, waitFor, waitForExit, xdotool } from './desktop.mjs';
import { childrenOf, makeProfile } from './harness.mjs';

const INIT_ERROR = 'Fehler beim Initialisieren der Datenbank: ';
const SETTINGS_LINE = 'Einstellungen geklickt - noch nicht implementiert';

describe('the desktop window', () => {
  let profile;
  let app;
  beforeEach(() => { profile = makeProfile(); });
  afterEach(() => {
    app?.kill();
    profile.remove();
  });

  test('closing the window ends the program with exit code 0', async () => {
    app = launch(profile);
    const window = await app.mainWindow();
    const geometry = await xdotool('getwindowgeometry', window);
    assert.match(geometry, /Geometry: 1440x900/);
    await closeWindow(window);
    assert.equal(await waitForExit(app), 0);
    assert.doesNotMatch(app.stderr, /Fehler/);
  });

  test('puts the web view profile into the data directory and exports it', async () => {
    app = launch(profile);
    await app.mainWindow();
    const folder = join(profile.dataDir, 'WebView2');
    assert.ok(statSync(folder).isDirectory());
    // The variable is set inside the running process, so the web view's own
    // processes, started afterwards, carry it in their environment.
    const helpers = await waitFor(() => childrenOf(app.child.pid).length ? childrenOf(app.child.pid) : null, 'the web processes');
    for (const pid of helpers) {
      const environment = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      assert.ok(environment.includes(`WEBVIEW2_USER_DATA_FOLDER=${folder}`));
    }
  });

  test('without any local data folder the window opens and no profile folder is exported', async () => {
    const env = { ...profile.env };
    for (const name of ['HOME', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'WEBVIEW2_USER_DATA_FOLDER']) delete env[name];
    app = launch(profile, { env });
    await app.mainWindow();
    const helpers = await waitFor(() => childrenOf(app.child.pid).length ? childrenOf(app.child.pid) : null, 'the web processes');
    for (const pid of helpers) {
      const environment = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      assert.ok(!environment.some((entry) => entry.startsWith('WEBVIEW2_USER_DATA_FOLDER=')));
    }
    await waitFor(() => app.stderr.includes(INIT_ERROR), 'the initialisation error line');
  });

  test('"Einstellungen" writes its line, "?" shows the about box, "Beenden" exits with 0', async () => {
    app = launch(profile);
    const window = await app.mainWindow();
    const settingsLines = () => app.stdout.split('\n').filter((line) => line === SETTINGS_LINE).length;
    await chooseFromFileMenu(app, window, 0);
    await waitFor(() => settingsLines() === 1, 'the settings line', 30000);

    await chooseInfoItem(app, window);
    await dialogWindow(app.child.pid, 'Über Trolvin');
    // The menu stays usable while the about box is open: it does not block.
    await chooseFromFileMenu(app, window, 0);
    await waitFor(() => settingsLines() === 2, 'a second settings line', 30000);
    await keysToDialog(app.child.pid, 'Über Trolvin', 'Return');
    await waitFor(async () => (await findWindows('Über Trolvin', app.child.pid)).length === 0, 'the about box to close');

    await chooseFromFileMenu(app, window, 1);
    assert.equal(await waitForExit(app), 0);
  });

  test('a database that cannot be initialised gives one error line and the window still opens', async () => {
    mkdirSync(join(profile.dataDir, 'trolvin.db'), { recursive: true });
    app = launch(profile);
    const window = await app.mainWindow();
    await chooseFromFileMenu(app, window, 0);
    await waitFor(() => app.stdout.includes(SETTINGS_LINE), 'the menu to answer', 30000);
    const errorLines = app.stderr.split('\n').filter((line) => line.startsWith(INIT_ERROR));
    assert.equal(errorLines.length, 1, app.stderr);
    assert.ok(errorLines[0].length > INIT_ERROR.length);
    await closeWindow(window);
    assert.equal(await waitForExit(app), 0);
  });

  test('without a display the program ends at once with a message and a non-zero code', async () => {
    const env = { ...profile.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    app = launch(profile, { env });
    const code = await waitForExit(app);
    assert.notEqual(code, 0);
    assert.notEqual(code, 'still running');
    assert.match(app.stderr, /Trolvin kann nicht ausgeführt werden/);
  });
});
