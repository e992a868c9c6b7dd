// Starts the real trolvin through WebKitWebDriver with a private home folder
// per test. The display comes from the caller (xvfb-run in CTest).
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';
import { Builder, By, until } from 'selenium-webdriver';

const run = promisify(execFile);

export const APP_ORIGIN = 'app://localhost/';

export function trolvinBinary() {
  const binary = process.env.TROLVIN_BINARY;
  if (!binary) throw new Error('TROLVIN_BINARY must name the built trolvin executable');
  return resolve(binary);
}

// HOME and both XDG folders inside one temporary folder; the data directory is
// <root>/data/Trolvin as the app derives it.
export function makeProfile() {
  const root = mkdtempSync(join(tmpdir(), 'trolvin-e2e-'));
  const env = {
    HOME: join(root, 'home'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
  };
  for (const dir of Object.values(env)) mkdirSync(dir, { recursive: true });
  return {
    root,
    env: { ...process.env, ...env },
    dataDir: join(env.XDG_DATA_HOME, 'Trolvin'),
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}

// Runs one backend command the way a user's shell would, before the window starts.
export async function callCommand(profile, command, args = {}) {
  const { stdout } = await run(trolvinBinary(), ['call', command, JSON.stringify(args)], { env: profile.env });
  return JSON.parse(stdout);
}

// A complete spool record; tests give only the fields they care about.
export function spool(fields) {
  return {
    id: null, manufacturer: 'Bambu Lab', name_en: '', name_de: null, type: 'PLA', color: '#000000',
    color_name_en: 'Black', color_name_de: 'Schwarz', color_code: null, colors: [], diameter: 1.75,
    weight_total: 1000, weight_empty: 250, weight_remaining: 1000, location: '', in_stock_spools: 1,
    in_stock_refills: 0, price: null, purchase_date: null, ...fields,
  };
}

export async function seedSpools(profile, spools) {
  const saved = [];
  for (const fields of spools) saved.push(await callCommand(profile, 'save_spool', { spool: spool(fields) }));
  return saved;
}

// A loopback port free at the moment of asking.
export function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

export function childrenOf(pid) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) children.push(Number(entry));
    } catch {
      // the process ended while we looked
    }
  }
  return children;
}

function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function waitForDriver(port, driverProcess) {
  for (let attempt = 0; attempt < 100; attempt += 1) {
    if (driverProcess.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${driverProcess.exitCode}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error('WebKitWebDriver did not start');
}

// Starts WebKitWebDriver, which starts `trolvin --automation` with the
// profile's environment. The app's standard output and error reach us through
// the driver's, which it inherits.
export async function startApp(profile) {
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: profile.env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  driverProcess.stdout.on('data', (chunk) => { stdout += chunk; });
  driverProcess.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((done) => driverProcess.once('exit', done));

  await waitForDriver(port, driverProcess);
  const capabilities = {
    browserName: 'trolvin',
    'webkitgtk:browserOptions': { binary: trolvinBinary(), args: ['--automation'] },
  };
  const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
  const appPids = childrenOf(driverProcess.pid);

  async function stop() {
    try {
      await driver.quit();
    } catch {
      // the app may already be gone
    }
    for (let attempt = 0; attempt < 50 && appPids.some(isRunning); attempt += 1) await sleep(100);
    for (const pid of appPids.filter(isRunning)) process.kill(pid, 'SIGKILL');
    if (driverProcess.exitCode === null) driverProcess.kill('SIGTERM');
    await exited;
  }

  return { driver, appPids, stop, output: () => ({ stdout, stderr }) };
}

// Starts the window and waits until its page has drawn the navigation.
export async function startWindow(profile) {
  const app = await startApp(profile);
  await waitForPage(app.driver);
  await app.driver.wait(until.elementLocated(By.css('.sidebar')), 10000);
  return app;
}

// WebKitWebDriver may answer "stale element" while the page replaces the very
// node a step found (a view rebuilt, a strip redrawn); the step is then made
// again, a few times at most.
export async function againWhenStale(step, tries = 5) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await step();
    } catch (error) {
      if (error.name !== 'StaleElementReferenceError' || attempt >= tries) throw error;
    }
  }
}

// Shows a page through the navigation and waits until it is the current one.
export async function goToPage(driver, label) {
  await againWhenStale(() => driver.findElement(By.xpath(`//nav//button[normalize-space(.)="${label}"]`)).click());
  await driver.wait(
    () => againWhenStale(async () => (await driver.findElement(By.css('nav .sidebar-item[aria-current="page"]')).getText()) === label),
    15000,
  );
}

// The material page's count of the spools shown ("4 von 4 Spulen"), or null
// while the page does not show it.
export async function materialCountText(driver) {
  const found = await driver.findElements(By.css('.material-filter-count'));
  return found.length === 0 ? null : found[0].getText();
}

// Waits until the page from app://localhost has run its script.
export async function waitForPage(driver) {
  await driver.wait(async () => {
    const url = await driver.getCurrentUrl();
    if (!url.startsWith(APP_ORIGIN)) return false;
    return driver.executeScript('return document.readyState === "complete"');
  }, 30000, 'the page did not load from app://localhost');
}

// Turns the shell's rejection back into its error text, in the page: the shell
// rejects with the JSON text of the error string.
export const ERROR_TEXT = `(error) => {
  if (!(error instanceof Error)) return String(error);
  try { return JSON.parse(error.message); } catch { return error.message; }
}`;

// Sends one message over the bridge and reports how its promise settled (the
// shell answers with JSON text).
export function bridge(driver, message) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const errorText = ${ERROR_TEXT};
     window.webkit.messageHandlers.bridge.postMessage(arguments[0]).then(
       (text) => done({ ok: true, value: JSON.parse(text) }),
       (error) => done({ ok: false, error: errorText(error) }));`,
    message,
  );
}

// Waits until nothing the locator finds is left in the page. WebKitWebDriver
// may answer a search with "stale element" while the page removes the very
// node it found; the search is then simply made again.
export async function waitForNone(driver, locator, what, timeoutMs = 10000) {
  await driver.wait(async () => {
    try {
      return (await driver.findElements(locator)).length === 0;
    } catch (error) {
      if (error.name === 'StaleElementReferenceError') return false;
      throw error;
    }
  }, timeoutMs, what);
}

// Waits until no dialog is left in the page.
export function waitForNoDialog(driver, what = 'the dialog to close', timeoutMs = 10000) {
  return waitForNone(driver, By.css('[role="dialog"]'), what, timeoutMs);
}

const SERVE_READY = /^Trolvin im Netzwerk: https:\/\/127\.0\.0\.1:(\d+) \(Fingerabdruck (SHA256:[0-9A-F:]+)\)$/;

// `trolvin serve` on a loopback port the system picks (or on `port` again);
// resolves once it is ready, with the child, its port and the certificate's fingerprint.
export function serveOnLoopback(profile, port = 0) {
  const child = spawn(trolvinBinary(), ['serve', '--address', '127.0.0.1', '--port', String(port)], {
    env: profile.env,
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stderr });
    const timer = setTimeout(() => reject(new Error('no ready line from trolvin serve')), 20000);
    lines.on('line', (line) => {
      const ready = SERVE_READY.exec(line);
      if (ready) {
        clearTimeout(timer);
        resolve({ child, port: Number(ready[1]), fingerprint: ready[2] });
      }
    });
    child.on('exit', (code) => reject(new Error(`trolvin serve ended (${code})`)));
  });
}

// Chooses the spool whose option holds `text` in a printer card's slot chooser;
// answers the chooser.
export async function chooseSlotSpool(driver, card, slotLabel, text) {
  const chooser = await card.findElement(By.css(`[role="combobox"][aria-label="Spule in ${slotLabel}"]`));
  await chooser.sendKeys(text);
  const option = await driver.wait(
    until.elementLocated(By.xpath(`//ul[@aria-label="Spule in ${slotLabel}: Treffer"]//li[@role="option"][contains(., "${text}")]`)),
    10000,
    `the option "${text}"`,
  );
  await option.click();
  return chooser;
}
