// Pictures of the real window. WebKitWebDriver's own screenshot command does
// not answer under Xvfb here, so a picture is the X window itself
// (ImageMagick's import), menu bar included.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

// The app's visible top-level window, found by its process.
export async function appWindow(appPids) {
  for (const pid of appPids) {
    const found = await run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)]).catch(() => ({ stdout: '' }));
    const ids = found.stdout.split('\n').filter(Boolean);
    if (ids.length > 0) return ids[0];
  }
  throw new Error('no visible trolvin window');
}

// Waits for fonts and the last layout to settle, then writes the picture.
export async function pictureOfWindow(driver, windowId, path) {
  await driver.executeAsyncScript(
    'const done = arguments[0]; document.fonts.ready.then(() => requestAnimationFrame(() => setTimeout(done, 300)));');
  await run('import', ['-window', windowId, path]);
  return path;
}
