// The stand-in PrusaLink host of tests/standins (python3-aiohttp, so the
// system's Python) on a free loopback port, behind HTTP Digest with `password`:
// command({state, job?, progress?}) sets the printer's state (see
// prusalink_host.py) and resolves once it holds; stop() ends it.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startJsonStandIn } from './standInProcess.mjs';

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), '..', 'standins', 'prusalink_host.py');

export function startPrusaLinkStandIn(user, password) {
  return startJsonStandIn('/usr/bin/python3', [SCRIPT, '--user', user, '--password', password], 'the stand-in PrusaLink host');
}
