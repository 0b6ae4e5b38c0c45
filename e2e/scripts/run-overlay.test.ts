// `make run`'s simulator handling: a port held by another program stops the run with a clear
// message, the simulator binds where an earlier server's connections still linger, and on
// another port the overlay's page follows the simulator there.
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { connect, createServer, type AddressInfo, type Server, type Socket } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterEach, describe, expect, it } from 'vitest';
import { buildDir, eventually, repoRoot } from '../native/support/desktop';

const run = promisify(execFile);
const servers: Server[] = [];
const sockets = new Set<Socket>();
const children: ReturnType<typeof spawn>[] = [];

async function closeServer(server: Server): Promise<void> {
  for (const socket of sockets) socket.destroy();
  await new Promise((closed) => server.close(closed));
}

afterEach(async () => {
  for (const child of children.splice(0)) child.kill();
  await Promise.all(servers.splice(0).map(closeServer));
});

async function listen(onConnection: (socket: Socket) => void): Promise<number> {
  const server = createServer((socket) => {
    // Clients here hang up abruptly; a reset is part of the scenario.
    sockets.add(socket.on('close', () => sockets.delete(socket)).on('error', () => undefined));
    onConnection(socket);
  });
  servers.push(server);
  await new Promise<void>((ready) => server.listen(0, '127.0.0.1', ready));
  return (server.address() as AddressInfo).port;
}

function startSimulator(port: number): Promise<{ listening: boolean; output: string }> {
  const child = spawn(join(buildDir, 'veltra-sim'), ['--port', String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
  children.push(child);
  let output = '';
  return new Promise((settled) => {
    const seen = (chunk: Buffer) => {
      output += chunk;
      if (output.includes('listening on')) settled({ listening: true, output });
    };
    child.stdout.on('data', seen);
    child.stderr.on('data', seen);
    child.on('exit', () => settled({ listening: false, output }));
  });
}

async function isSimulator(port: number): Promise<boolean> {
  try {
    await run('bash', ['-c', `source scripts/lib.sh && is_simulator ${port}`], { cwd: repoRoot, timeout: 10_000 });
    return true;
  } catch {
    return false;
  }
}

describe('the simulator check of make run', () => {
  it('stops before starting anything when another program holds the port, naming the port', async () => {
    const port = await listen((socket) => socket.end('HTTP/1.0 200 OK\r\n\r\nnot the simulator'));
    const result = await run('scripts/run-overlay.sh', [], { cwd: repoRoot, env: { ...process.env, PNJ_SIM_PORT: String(port), DISPLAY: '' }, timeout: 30_000 }).then(
      () => ({ code: 0, stderr: '' }),
      (error: { code: number; stderr: string }) => ({ code: error.code, stderr: error.stderr }),
    );
    expect(result.code).toBe(1);
    expect(result.stderr).toContain(`port ${port} is taken by another program`);
  });

  it.each([
    ['a plain HTTP server', (socket: Socket) => socket.end('HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}')],
    ['a server that answers with noise', (socket: Socket) => socket.end(Buffer.alloc(70_000, 0xff))],
    ['a server that never answers', () => undefined],
  ])('tells %s from the simulator', async (_name, answer) => {
    expect(await isSimulator(await listen(answer))).toBe(false);
  });

  it('recognises a running simulator', async () => {
    const port = await listen(() => undefined);
    await closeServer(servers.pop()!);
    expect((await startSimulator(port)).listening).toBe(true);
    expect(await isSimulator(port)).toBe(true);
  });
});

describe('the simulator binding its port', () => {
  it('binds while connections of an earlier server on the port linger in TIME-WAIT', async () => {
    // The server closes first, so its side of each connection waits out TIME-WAIT on the port.
    const port = await listen((socket) => socket.destroy());
    await Promise.all(
      Array.from({ length: 3 }, () => new Promise((ended) => connect(port, '127.0.0.1').on('close', ended).on('error', ended))),
    );
    await closeServer(servers.pop()!);
    const { listening, output } = await startSimulator(port);
    expect(output).toContain('listening on');
    expect(listening).toBe(true);
  });

  it('refuses a port another simulator already listens on', async () => {
    const port = await listen(() => undefined);
    await closeServer(servers.pop()!);
    expect((await startSimulator(port)).listening).toBe(true);
    const second = await startSimulator(port);
    expect(second.listening).toBe(false);
    expect(second.output).toContain(`cannot listen on 127.0.0.1:${port}`);
  });
});

describe('make run on another port', () => {
  it('starts the simulator on PNJ_SIM_PORT, the page downloads from it and shows the launcher, and a stop ends it all', async () => {
    const port = await listen(() => undefined);
    await closeServer(servers.pop()!);
    const home = mkdtempSync(join(tmpdir(), 'pnj-run-'));
    const runtime = join(home, 'run');
    mkdirSync(runtime, { mode: 0o700 });
    // Says once the launcher is drawn, with the address the shell handed the page.
    const probe = join(home, 'launcher-probe.js');
    writeFileSync(
      probe,
      `const launcherWatch = setInterval(() => {
  if (!document.querySelector('.launcher')) return;
  clearInterval(launcherWatch);
  console.log('pnj-probe launcher ' + String(window.__PNJ_BRIDGE__ && window.__PNJ_BRIDGE__.endpoints && window.__PNJ_BRIDGE__.endpoints.apiBaseUrl));
}, 100);`,
    );
    const script = spawn('scripts/run-overlay.sh', [], {
      cwd: repoRoot,
      stdio: ['ignore', 'pipe', 'pipe'],
      env: {
        ...process.env,
        DISPLAY: '',
        PNJ_SIM_PORT: String(port),
        PNJ_KEEP_RUNNING: '1',
        PNJ_SCREENSHOT_DELAY: '1',
        PNJ_WEBVIEW_CONSOLE: '1',
        PNJ_WEBVIEW_PROBE: probe,
        HOME: home,
        XDG_CONFIG_HOME: join(home, 'config'),
        XDG_CACHE_HOME: join(home, 'cache'),
        XDG_DATA_HOME: join(home, 'data'),
        XDG_RUNTIME_DIR: runtime,
      },
    });
    let output = '';
    script.stdout.on('data', (chunk) => (output += chunk));
    script.stderr.on('data', (chunk) => (output += chunk));
    const ended = new Promise((done) => script.on('exit', done));
    try {
      await eventually(async () => output.includes('pnj-probe launcher') || script.exitCode !== null, 120_000, 'the launcher');
      expect(output).toContain(`simulator: http://127.0.0.1:${port}`);
      expect(output).toContain(`pnj-probe launcher http://127.0.0.1:${port}/`);
      const stats = (await (await fetch(`http://127.0.0.1:${port}/__admin/stats`)).json()) as { byKind: Record<string, number> };
      for (const endpoint of ['version', 'npcs', 'hints']) expect(stats.byKind[endpoint], `requests for ${endpoint}`).toBeGreaterThan(0);
    } finally {
      script.kill('SIGTERM');
      await ended;
      rmSync(home, { recursive: true, force: true, maxRetries: 40, retryDelay: 250 });
    }
    // The simulator it started went with it.
    await eventually(async () => !(await isSimulator(port)), 10_000, 'the simulator to stop');
  }, 180_000);
});
