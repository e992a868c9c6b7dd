// The stand-in Bambu printer of tests/standins (mosquitto with TLS on a free
// loopback port) as a child process: publish(report) sends one report as the
// printer would and resolves once it is out; stop() ends the broker.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStandInProcess } from './standInProcess.mjs';

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), '..', 'standins', 'bambu_broker.py');
const START_MS = 20000;
const PUBLISH_MS = 15000;

export async function startBambuStandIn(serial, accessCode) {
  const folder = mkdtempSync(join(tmpdir(), 'trolvin-bambu-'));
  const child = startStandInProcess('python3', [SCRIPT, folder, serial, accessCode], 'the stand-in printer');

  async function stop() {
    await child.stop();
    rmSync(folder, { recursive: true, force: true });
  }

  let port;
  try {
    ({ port } = JSON.parse(await child.nextLine('its start', START_MS)));
  } catch (error) {
    await stop();
    throw error;
  }

  async function publish(report) {
    const answer = child.nextLine('a report', PUBLISH_MS);
    child.send(JSON.stringify(report));
    const line = await answer;
    if (line !== 'ok') throw new Error(`the stand-in printer did not publish: ${line}`);
  }

  return { port, publish, stop };
}
