// The window's own commands while it serves other devices: the real trolvin
// (started by WebKitWebDriver through the e2e harness) with "Im Netzwerk
// freigeben" on, timing its own get_spool_rows through the bridge in the
// page's timeline, first with no device calling, then while HTTPS clients on
// loopback call at 200 requests/s: get_spool of one spool (a phone at the
// shelf), or the whole list (get_spools). The floor: the same load sent to a
// `trolvin serve` of its own on the same data directory, so that the machine
// carries the same clients, TLS and reads, but outside the window's process.
// Run under Xvfb; see bench/README.md.
//
//   TROLVIN_BINARY=build/default/trolvin xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
//     node bench/window_sharing_benchmark.mjs
//
// BENCH_SPOOLS (1000), BENCH_SAMPLES (400), BENCH_RATE (200 requests/s),
// BENCH_DEVICE_CALLS (get_spool,get_spools).
import { readFileSync } from 'node:fs';
import { Agent, request } from 'node:https';
import { join, resolve } from 'node:path';
import { callCommand, makeProfile, seedSpools, serveOnLoopback, startApp, waitForPage } from '../tests/e2e/harness.mjs';

const SPOOLS = Number(process.env.BENCH_SPOOLS ?? 1000);
const SAMPLES = Number(process.env.BENCH_SAMPLES ?? 400);
const RATE = Number(process.env.BENCH_RATE ?? 200);
const DEVICE_CALLS = (process.env.BENCH_DEVICE_CALLS ?? 'get_spool,get_spools').split(',');
process.env.TROLVIN_BINARY = resolve(process.env.TROLVIN_BINARY ?? 'build/default/trolvin');


// SAMPLES calls of the window's own command one after another, timed in the
// page as a whole: its clock ticks in whole milliseconds, so the mean is the figure.
function timeWindowCommand(driver) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const samples = arguments[0];
     const args = { sort: { key: 'name_en', direction: 'asc' }, filter: '', offset: 0, limit: 60 };
     (async () => {
       const begun = performance.now();
       for (let i = 0; i < samples; i += 1) {
         await window.webkit.messageHandlers.bridge.postMessage({ op: 'invoke', command: 'get_spool_rows', args });
       }
       done((performance.now() - begun) / samples);
     })().catch((error) => done(String(error)));`,
    SAMPLES,
  );
}

// Device calls at `RATE` per second over 8 keep-alive connections until stopped.
function deviceLoad(port, ca, token, command, body) {
  const agent = new Agent({ keepAlive: true, maxSockets: 8, ca });
  let sent = 0;
  let answered = 0;
  let failed = 0;
  const begun = performance.now();
  const call = () => {
    sent += 1;
    const req = request(
      { host: '127.0.0.1', port, method: 'POST', path: `/api/v1/call/${command}`, agent, headers: { Authorization: `Bearer ${token}` } },
      (res) => {
        res.resume();
        res.on('end', () => (res.statusCode === 200 ? (answered += 1) : (failed += 1)));
      },
    );
    req.on('error', () => (failed += 1));
    req.end(body);
  };
  const timer = setInterval(() => {
    const due = Math.floor(((performance.now() - begun) / 1000) * RATE);
    while (sent < due) call();
  }, 5);
  return () => {
    clearInterval(timer);
    agent.destroy();
    const seconds = (performance.now() - begun) / 1000;
    return { rate: answered / seconds, failed };
  };
}

const profile = makeProfile();
let app;
try {
  await seedSpools(profile, Array.from({ length: SPOOLS }, (_, i) => ({ name_en: `Rolle ${i}`, location: `Regal ${i % 12}` })));
  const first = await serveOnLoopback(profile);
  const port = first.port;
  first.child.kill('SIGTERM');
  await new Promise((done) => first.child.once('exit', done));
  const { token } = await callCommand(profile, 'create_device_token', { name: 'bench', access: 'read' });
  app = await startApp(profile);
  await waitForPage(app.driver);
  await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.webkit.messageHandlers.bridge.postMessage({ op: 'invoke', command: 'set_network_sharing', args: { enabled: true } }).then(done, (e) => done(String(e)));`,
  );
  const pem = readFileSync(join(profile.dataDir, 'server-identity.pem'), 'utf8');
  const ca = pem.slice(pem.indexOf('-----BEGIN CERTIFICATE-----'));

  await timeWindowCommand(app.driver); // warm
  const quiet = await timeWindowCommand(app.driver);
  console.log(`get_spool_rows in the window (${SPOOLS} spools), mean of ${SAMPLES}: ${quiet.toFixed(3)} ms alone`);
  const apart = await serveOnLoopback(profile);
  const percent = (value) => `${value >= 0 ? '+' : ''}${value.toFixed(1)} %`;
  for (const command of DEVICE_CALLS) {
    const body = command === 'get_spool' ? '{"id":1}' : '{}';
    const timed = async (target) => {
      const stop = deviceLoad(target, ca, token, command, body);
      const loaded = await timeWindowCommand(app.driver);
      return { loaded, load: stop() };
    };
    const floor = await timed(apart.port);
    const own = await timed(port);
    const slower = ((own.loaded - quiet) / quiet) * 100;
    const floorSlower = ((floor.loaded - quiet) / quiet) * 100;
    console.log(`  while devices call ${command} at ${own.load.rate.toFixed(0)} /s (${own.load.failed} failed): ${own.loaded.toFixed(3)} ms (${percent(slower)}); the same load on a server of its own: ${floor.loaded.toFixed(3)} ms (${percent(floorSlower)}, ${floor.load.failed} failed)`);
  }
  apart.child.kill('SIGTERM');
  await new Promise((done) => apart.child.once('exit', done));
} finally {
  await app?.stop();
  profile.remove();
}
