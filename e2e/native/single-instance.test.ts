// One overlay per user: launches made at the same moment open one window between them, and
// the running overlay reads hand-overs without ever waiting for one, so a launcher that is slow
// to speak, or never does, cannot freeze it. The probe page keeps these independent of the
// page's own start-up.
import { createConnection, type Socket } from 'node:net';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appIdentifier, closeByWindowManager, eventually, findWindows, geometry, launch, startDesktop, windowOf, type Desktop, type Overlay } from './support/desktop';

const program = 'pnj-bridge-probe';
let desktop: Desktop;
const started: Overlay[] = [];
const clients: Socket[] = [];

beforeEach(async () => {
  desktop = await startDesktop();
});
afterEach(async () => {
  for (const client of clients.splice(0)) client.destroy();
  for (const overlay of started.splice(0)) {
    overlay.process.kill();
    await overlay.exited;
  }
  await desktop.stop();
});

function start(): Overlay {
  const overlay = launch(desktop, program);
  started.push(overlay);
  return overlay;
}

async function visible(window: string): Promise<boolean> {
  return (await geometry(desktop, window)).mapped;
}

function handOverSocket(): string {
  return join(desktop.env.XDG_RUNTIME_DIR!, `${appIdentifier}-${process.getuid!()}.sock`);
}

describe('single instance', () => {
  it('of three launches at the same moment, one opens the window and the others hand over and exit 0', async () => {
    for (let round = 1; round <= 5; round++) {
      const launches = [start(), start(), start()];
      const exits = new Map<Overlay, number | null>();
      for (const one of launches) void one.exited.then((code) => exits.set(one, code));
      await eventually(async () => exits.size === 2, 20_000, `two launches of round ${round} to hand over and exit`);
      expect([...exits.values()], `round ${round}`).toEqual([0, 0]);

      const [running] = launches.filter((one) => !exits.has(one));
      const window = await windowOf(desktop);
      await eventually(() => visible(window), 10_000, `the window of round ${round} to show`);
      expect(await findWindows(desktop), `round ${round}`).toHaveLength(1);
      expect(running.output(), `round ${round}`).not.toMatch(/already taken/);

      expect(await closeByWindowManager(desktop, window, running), `round ${round}: ${running.output()}`).toBe(0);
    }
  });

  it('reads hand-overs without waiting: silent, trickling and oversized launchers leave the window answering', async () => {
    start();
    const window = await windowOf(desktop);
    await eventually(() => visible(window), 10_000, 'the window to show');
    const hideAndWait = async (what: string) => {
      await desktop.x('xdotool', 'key', 'ctrl+alt+p');
      await eventually(async () => !(await visible(window)), 5_000, what);
    };

    const silent = connectLauncher();
    const trickling = connectLauncher();
    // Blanks may start the line; one every 200 ms keeps it open until the window is seen hidden.
    const blanks = setInterval(() => trickling.socket.write(' '), 200);
    try {
      await hideAndWait('the shortcut to hide the window while a launcher trickles in its line');
    } finally {
      clearInterval(blanks);
    }
    trickling.socket.write('{"args":["pnj-veltra"],"cwd":"/"}\n');
    expect(await trickling.answer).toBe('ok\n');
    await eventually(() => visible(window), 5_000, 'the trickled launch to bring the window back');

    await hideAndWait('hidden again');
    expect(await launch(desktop, program).exited).toBe(0);
    await eventually(() => visible(window), 5_000, 'a real launch to bring the window back');

    await hideAndWait('hidden once more');
    const oversized = connectLauncher();
    oversized.socket.write('['.repeat(1 << 20));
    expect(await oversized.answer).toBe('ok\n');
    await eventually(() => visible(window), 5_000, 'a launch cut at 1 MiB to bring the window back');

    // Never finished its line: dropped without an answer once its time is up.
    expect(await silent.answer).toBe('');
  });
});

/** A raw connection to the running overlay's hand-over socket and everything it answers until it closes. */
function connectLauncher(): { socket: Socket; answer: Promise<string> } {
  const socket = createConnection(handOverSocket());
  clients.push(socket);
  let answer = '';
  socket.on('data', (chunk) => (answer += chunk));
  socket.on('error', () => {});
  return { socket, answer: new Promise((done) => socket.on('close', () => done(answer))) };
}
