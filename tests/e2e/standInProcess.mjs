// A stand-in of tests/standins run as a child process that talks in lines:
// its first line once it listens, then one answer line per command line.
// nextLine(what, ms) waits for the next line; stop() ends its input and waits
// for it (SIGTERM after five seconds). startJsonStandIn speaks JSON on those
// lines: the port from the first, command(c) resolves with c's answer.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export function startStandInProcess(program, args, name) {
  const child = spawn(program, args, { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((done) => child.once('exit', done));
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => waiting.shift()?.(line));
  child.once('exit', () => { for (const answer of waiting.splice(0)) answer(null); });

  const nextLine = (what, ms) =>
    new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${name} did not answer ${what} in ${ms} ms: ${stderr}`)), ms);
      waiting.push((line) => {
        clearTimeout(timer);
        if (line === null) reject(new Error(`${name} ended: ${stderr}`));
        else resolve(line);
      });
    });

  const send = (line) => child.stdin.write(`${line}\n`);

  async function stop() {
    child.stdin.end();
    const timer = setTimeout(() => child.kill('SIGTERM'), 5000);
    await exited;
    clearTimeout(timer);
  }

  return { nextLine, send, stop };
}

const START_MS = 20000;
const COMMAND_MS = 15000;

export async function startJsonStandIn(program, args, name) {
  const child = startStandInProcess(program, args, name);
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
    if (!ok) throw new Error(`${name} refused ${JSON.stringify(sent)}: ${error}`);
    return result;
  }

  return { port, command, stop: child.stop };
}
