// The stand-in Moonraker of tests/standins (python3-websockets, so the
// system's Python) on a free loopback port: command(c) sends one command
// ({file, metadata}, {start}, {progress}, {end} …, see moonraker_host.py) and
// resolves with its answer; stop() ends it.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStandInProcess } from './standInProcess.mjs';

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), '..', 'standins', 'moonraker_host.py');
const START_MS = 20000;
const COMMAND_MS = 15000;

export async function startMoonrakerStandIn(apiKey) {
  const child = startStandInProcess('/usr/bin/python3', [SCRIPT, '--api-key', apiKey], 'the stand-in Moonraker');
  let port;
  try {
    ({ port } = JSON.parse(await child.nextLine('its start', START_MS)));
  } catch (error) {
    await child.stop();
    throw error;
  }

  async function command(sent) {
    const answer = child.nextLine('a command', COMMAND_MS);
    child.send(JSON.stringify(sent));
    const { ok, error, ...result } = JSON.parse(await answer);
    if (!ok) throw new Error(`the stand-in Moonraker refused ${JSON.stringify(sent)}: ${error}`);
    return result;
  }

  return { port, command, stop: child.stop };
}
