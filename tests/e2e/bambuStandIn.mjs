// The stand-in Bambu printer of tests/standins (mosquitto with TLS on a free
// loopback port) as a child process: publish(report) sends one report as the
// printer would and resolves once it is out; stop() ends the broker.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), '..', 'standins', 'bambu_broker.py');
const START_MS = 20000;
const PUBLISH_MS = 15000;

export async function startBambuStandIn(serial, accessCode) {
  const folder = mkdtempSync(join(tmpdir(), 'trolvin-bambu-'));
  const child = spawn('python3', [SCRIPT, folder, serial, accessCode], { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((done) => child.once('exit', done));
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => waiting.shift()?.(line));
  child.once('exit', () => { for (const answer of waiting.splice(0)) answer(null); });

  const nextLine = (what, ms) =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`the stand-in printer did not answer ${what} in ${ms} ms: ${stderr}`)), ms);
      waiting.push((line) => {
        clearTimeout(timer);
        if (line === null) reject(new Error(`the stand-in printer ended: ${stderr}`));
        else resolve(line);
      });
    });

  async function stop() {
    child.stdin.end();
    const timer = setTimeout(() => child.kill('SIGTERM'), 5000);
    await exited;
    clearTimeout(timer);
    rmSync(folder, { recursive: true, force: true });
  }

  let port;
  try {
    ({ port } = JSON.parse(await nextLine('its start', START_MS)));
  } catch (error) {
    await stop();
    throw error;
  }

  async function publish(report) {
    const answer = nextLine('a report', PUBLISH_MS);
    child.stdin.write(`${JSON.stringify(report)}\n`);
    const line = await answer;
    if (line !== 'ok') throw new Error(`the stand-in printer did not publish: ${line}`);
  }

  return { port, publish, stop };
}
