// The app started directly (no WebDriver) and driven like a user's desktop
// would: xdotool for keys and windows, WM_DELETE_WINDOW for the close button.
import { execFile, spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { trolvinBinary } from './harness.mjs';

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
  app.kill = () => { if (app.exitCode === undefined) child.kill('SIGKILL'); };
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

async function isSmallWindow(id) {
  try {
    const [, width, height] = (await xdotool('getwindowgeometry', id)).match(/Geometry: (\d+)x(\d+)/) ?? [];
    return Number(width) < 600 && Number(height) < 400;
  } catch {
    return false;
  }
}

// Opens "Datei" with F10 and waits until its popup is on screen, so that the
// keys that follow reach the menu. Until the start-up hook has installed the
// menu, F10 does nothing; it is tried again.
async function openFileMenu(app, window) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const before = new Set(await visibleWindowIds(app.child.pid));
    await keysTo(window, 'F10');
    const popup = await waitFor(async () => {
      for (const id of await visibleWindowIds(app.child.pid)) {
        if (!before.has(id) && (await isSmallWindow(id))) return id;
      }
      return null;
    }, 'the menu popup', 5000).catch(() => null);
    if (popup) return popup;
    if (Date.now() > deadline) throw new Error('the "Datei" menu did not open');
    await xdotool('key', 'Escape');  // whatever F10 did open, close it before the next try
  }
}

// From the open "Datei" menu: ['Down', 'Return'] is "Einstellungen",
// ['Down', 'Down', 'Return'] "Beenden", ['Right', 'Return'] the "?" item.
export async function chooseFromMenu(app, window, ...keys) {
  await openFileMenu(app, window);
  await xdotool('key', '--delay', '80', ...keys);
}

export async function closeWindow(windowId) {
  await run('python3', [closeWindowScript, windowId]);
}

export async function waitForExit(app, timeoutMs = 30000) {
  const timer = sleep(timeoutMs).then(() => 'still running');
  return Promise.race([app.exited, timer]);
}
