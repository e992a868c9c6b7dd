// The app started directly (no WebDriver) and driven like a user's desktop
// would: xdotool for keys and windows, WM_DELETE_WINDOW for the close button.
import { execFile, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { childrenOf, trolvinBinary } from './harness.mjs';

const run = promisify(execFile);
const closeWindowScript = fileURLToPath(new URL('./close_window.py', import.meta.url));

export async function xdotool(...args) {
  const { stdout } = await run('xdotool', args);
  return stdout.trim();
}

// Visible windows with exactly this title, optionally of one process.
// (xdotool's own pattern match is unreliable with non-ASCII titles, so the
// names are compared here.)
export async function findWindows(title, pid) {
  const args = ['search', '--onlyvisible'];
  if (pid !== undefined) args.push('--pid', String(pid));
  args.push('--name', '.');
  let ids;
  try {
    ids = (await xdotool(...args)).split('\n').filter(Boolean);
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
  const matching = [];
  for (const id of ids) {
    try {
      if ((await xdotool('getwindowname', id)) === title) matching.push(id);
    } catch {
      // the window went away meanwhile
    }
  }
  return matching;
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export async function waitFor(check, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

export function launch(profile, { env = profile.env } = {}) {
  const child = spawn(trolvinBinary(), [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const app = { child, stdout: '', stderr: '', exitCode: undefined };
  child.stdout.on('data', (chunk) => { app.stdout += chunk; });
  child.stderr.on('data', (chunk) => { app.stderr += chunk; });
  app.exited = new Promise((done) => child.once('exit', (code, signal) => {
    app.exitCode = code ?? signal;
    done(app.exitCode);
  }));
  app.mainWindow = async () => {
    // GTK's menus and other short-lived windows may carry the program's name too:
    // the main window is the big one.
    try {
      return await findMainWindow();
    } catch (error) {
      // What the program said and which windows it had tell a hang from a crash.
      const windows = await visibleWindowIds(child.pid);
      error.message += ` (exit: ${app.exitCode ?? 'running'}; visible windows: ${windows.join(', ') || 'none'}; stderr: ${app.stderr.slice(-2000)})`;
      throw error;
    }
  };
  const findMainWindow = () => {
    return waitFor(async () => {
      for (const id of await findWindows('Trolvin', child.pid)) {
        try {
          const geometry = await xdotool('getwindowgeometry', id);
          const [, width, height] = geometry.match(/Geometry: (\d+)x(\d+)/) ?? [];
          if (Number(width) >= 800 && Number(height) >= 600) return id;
        } catch {
          // gone meanwhile
        }
      }
      return null;
    }, 'the main window', 60000);
  };
  // The web view's helper processes go too: left alone they would keep the
  // output pipes open long after the app has gone.
  app.kill = () => {
    if (app.exitCode !== undefined) return;
    for (const pid of childrenOf(child.pid)) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
    child.kill('SIGKILL');
  };
  return app;
}

// Keys into a window that has been given the input focus (there is no window
// manager under Xvfb to do it).
export async function keysTo(windowId, ...keys) {
  // A window that has just been mapped may not take the focus yet (BadMatch).
  for (let attempt = 1; ; attempt += 1) {
    try {
      await xdotool('windowfocus', '--sync', windowId);
      break;
    } catch (error) {
      if (attempt === 20) throw error;
      await sleep(100);
    }
  }
  await xdotool('key', '--delay', '80', ...keys);
}

async function visibleWindowIds(pid) {
  try {
    return (await xdotool('search', '--onlyvisible', '--pid', String(pid))).split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

// The popup of "Datei": a small window just under the menu bar.
async function menuPopup(pid) {
  for (const id of await visibleWindowIds(pid)) {
    try {
      const geometry = await xdotool('getwindowgeometry', id);
      const [, y] = geometry.match(/Position: \d+,(\d+)/) ?? [];
      const [, width, height] = geometry.match(/Geometry: (\d+)x(\d+)/) ?? [];
      if (Number(y) < 100 && Number(width) < 600 && Number(height) < 300) return id;
    } catch {
      // gone meanwhile
    }
  }
  return null;
}

// Opens "Datei" with F10 and waits until its popup is on screen, so that what
// follows reaches the menu. Until the start-up hook has installed the menu,
// F10 does nothing; it is tried again.
async function openFileMenu(app, window) {
  const pid = app.child.pid;
  const deadline = Date.now() + 60000;
  for (;;) {
    await waitFor(async () => (await menuPopup(pid)) === null, 'the previous menu to close', 5000);
    await keysTo(window, 'F10');
    const popup = await waitFor(() => menuPopup(pid), 'the menu popup', 3000).catch(() => null);
    if (popup) return popup;
    if (Date.now() > deadline) throw new Error('the "Datei" menu did not open');
  }
}

// Chooses an entry of "Datei" by clicking it: 0 is "Einstellungen", 1 "Beenden".
// (Keys would depend on whether GTK preselects the first entry.)
export async function chooseFromFileMenu(app, window, index) {
  const popup = await openFileMenu(app, window);
  const geometry = await xdotool('getwindowgeometry', popup);
  const [, x, y] = geometry.match(/Position: (\d+),(\d+)/);
  const [, width, height] = geometry.match(/Geometry: (\d+)x(\d+)/);
  const entryHeight = Number(height) / 2;
  // (--sync would wait for a movement that never comes when the pointer is already there.)
  await xdotool('mousemove', String(Number(x) + Number(width) / 2),
    String(Math.round(Number(y) + entryHeight * index + entryHeight / 2)));
  await sleep(100);
  await xdotool('click', '1');
}

// The "?" item sits next to "Datei" in the menu bar.
// Right moves from the open "Datei" menu to "?", closing the popup; a Right sent
// before the menu takes keys is lost, so it is sent again until the popup closes.
export async function chooseInfoItem(app, window) {
  await openFileMenu(app, window);
  const popupClosed = () => waitFor(async () => (await menuPopup(app.child.pid)) === null, 'the "Datei" menu to close', 2000)
    .then(() => true, () => false);
  await waitFor(async () => {
    await xdotool('key', 'Right');
    return popupClosed();
  }, 'the "?" item', 20000);
  await xdotool('key', 'Return');
}

export async function closeWindow(windowId) {
  await run('python3', [closeWindowScript, windowId]);
}

export async function waitForExit(app, timeoutMs = 30000) {
  const timer = sleep(timeoutMs).then(() => 'still running');
  return Promise.race([app.exited, timer]);
}

// A dialog window of the app, by its title (the newest when there are several).
export async function dialogWindow(pid, title) {
  return (await waitFor(async () => {
    const found = await findWindows(title, pid);
    return found.length ? found : null;
  }, `the dialog "${title}"`)).at(-1);
}

// Types a full path into the file dialog: the save dialog's name field takes
// one as it is; the open dialog shows its location field on Ctrl+L.
// Keys into a dialog found by its title. A window of that title that has just
// gone (an earlier dialog, or one GTK has replaced while showing it) may still
// be listed for a moment: a window that is gone is looked up again.
export async function keysToDialog(pid, title, ...keys) {
  for (let attempt = 1; ; attempt += 1) {
    const window = await dialogWindow(pid, title);
    try {
      await keysTo(window, ...keys);
      return window;
    } catch (error) {
      if (attempt === 10) throw error;
      await sleep(300);
    }
  }
}

export async function answerFileDialog(pid, title, path, { open = false } = {}) {
  const window = await keysToDialog(pid, title, open ? 'ctrl+l' : 'ctrl+a');
  await xdotool('type', '--delay', '20', path);
  // The location field may first take a Return for its completion.
  for (let attempt = 0; attempt < 5 && (await findWindows(title, pid)).length > 0; attempt += 1) {
    await sleep(300);
    if ((await findWindows(title, pid)).length > 0) await keysTo(window, 'Return');
  }
}

// The helper window the journeys drag files from (built beside the tests).
function dragSourceBinary() {
  return process.env.TROLVIN_DRAG_SOURCE ?? join(dirname(trolvinBinary()), 'tests', 'drag_file_source');
}

// Drags `file` with the pointer from a small source window at the screen's
// right edge and drops it at (x, y), as a user does from a file manager.
// Resolves with the source's verdict: "dropped" or "failed …".
export async function dragFileOnto(file, [x, y]) {
  const source = spawn(dragSourceBinary(), [file, '1460', '40'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = [];
  let told = () => {};
  source.stdout.setEncoding('utf8');
  source.stdout.on('data', (text) => {
    lines.push(...text.split('\n').filter(Boolean));
    told();
  });
  const said = (check, what) =>
    new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error(`the drag source did not say ${what}; it said ${JSON.stringify(lines)}`)), 15000);
      told = () => {
        const line = lines.find(check);
        if (line) {
          clearTimeout(timer);
          done(line);
        }
      };
      told();
    });
  try {
    await said((line) => line === 'ready', '"ready"');
    await xdotool('mousemove', '1520', '100');
    await sleep(200);
    await xdotool('mousedown', '1');
    // GTK starts a drag only after the pointer has moved a few pixels with
    // the button held; the target then follows the pointer's steps.
    const steps = 12;
    for (let step = 1; step <= steps; step += 1) {
      const px = Math.round(1520 + ((x - 1520) * step) / steps);
      const py = Math.round(100 + ((y - 100) * step) / steps);
      await xdotool('mousemove', String(px), String(py));
      await sleep(60);
    }
    await sleep(300);
    await xdotool('mouseup', '1');
    return await said((line) => line === 'dropped' || line.startsWith('failed'), 'how the drag ended');
  } finally {
    source.kill();
  }
}
