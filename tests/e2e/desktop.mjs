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

export async function waitFor(check, what, timeoutMs = 15000) {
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
    }, 'the main window');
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

export async function closeWindow(windowId) {
  await run('python3', [closeWindowScript, windowId]);
}

export async function waitForExit(app, timeoutMs = 10000) {
  const timer = sleep(timeoutMs).then(() => 'still running');
  return Promise.race([app.exited, timer]);
}
