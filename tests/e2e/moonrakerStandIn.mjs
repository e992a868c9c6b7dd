// The stand-in Moonraker of tests/standins (python3-websockets, so the
// system's Python) on a free loopback port: command(c) sends one command
// ({file, metadata}, {start}, {progress}, {end} …, see moonraker_host.py) and
// resolves with its answer; stop() ends it.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startJsonStandIn } from './standInProcess.mjs';

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), '..', 'standins', 'moonraker_host.py');

export function startMoonrakerStandIn(apiKey) {
  return startJsonStandIn('/usr/bin/python3', [SCRIPT, '--api-key', apiKey], 'the stand-in Moonraker');
}
