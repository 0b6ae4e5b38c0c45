// The real overlay window under a private X desktop: placement, single instance, the global
// shortcut and the geometry kept across launches. The probe page keeps these independent of
// the page's own start-up.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appIdentifier, closeByWindowManager, eventually, findWindows, geometry, launch, property, startDesktop, windowOf, type Desktop, type Overlay } from './support/desktop';

const program = 'pnj-bridge-probe';
let desktop: Desktop;
const started: Overlay[] = [];

beforeEach(async () => {
  desktop = await startDesktop();
});
afterEach(async () => {
  for (const overlay of started.splice(0)) {
    overlay.process.kill();
    await overlay.exited;
  }
  await desktop.stop();
});

function start(env: NodeJS.ProcessEnv = {}): Overlay {
  const overlay = launch(desktop, program, env);
  started.push(overlay);
  return overlay;
}

async function visible(window: string): Promise<boolean> {
  return (await geometry(desktop, window)).mapped;
}

function windowFile(): string {
  return join(desktop.env.XDG_CONFIG_HOME!, appIdentifier, 'window.json');
}

describe('overlay window', () => {
  it('opens frameless at 300 × 220, always on top, with its title', async () => {
    start();
    const window = await windowOf(desktop);
    await eventually(() => visible(window), 10_000, 'the window to show');
    const shape = await geometry(desktop, window);
    expect([shape.width, shape.height]).toEqual([300, 220]);
    expect(await property(desktop, window, '_NET_WM_STATE')).toMatch(/_NET_WM_STATE_ABOVE/);
    expect(await property(desktop, window, '_NET_WM_NAME')).toMatch(/"PNJ Veltra"/);
  });

  it('a second launch exits 0 quickly, leaves one window and reveals the hidden overlay', async () => {
    start();
    const window = await windowOf(desktop);
    await eventually(() => visible(window), 10_000, 'the window to show');
    await desktop.x('xdotool', 'key', 'ctrl+alt+p');
    await eventually(async () => !(await visible(window)), 5_000, 'the shortcut to hide the window');

    const began = Date.now();
    const second = launch(desktop, program);
    expect(await second.exited).toBe(0);
    expect(Date.now() - began).toBeLessThan(10_000);
    await eventually(() => visible(window), 5_000, 'the running overlay to come back');
    expect(await findWindows(desktop)).toHaveLength(1);
  });

  it('Ctrl+Alt+P hides, shows, and restores a minimised window', async () => {
    start();
    const window = await windowOf(desktop);
    await eventually(() => visible(window), 10_000, 'the window to show');
    await desktop.x('xdotool', 'key', 'ctrl+alt+p');
    await eventually(async () => !(await visible(window)), 5_000, 'hidden');
    await desktop.x('xdotool', 'key', 'ctrl+alt+p');
    await eventually(() => visible(window), 5_000, 'shown again');
    await desktop.x('xdotool', 'windowminimize', window);
    await eventually(async () => (await property(desktop, window, 'WM_STATE')).includes('Iconic'), 5_000, 'minimised');
    await desktop.x('xdotool', 'key', 'ctrl+alt+p');
    await eventually(async () => (await property(desktop, window, 'WM_STATE')).includes('Normal'), 5_000, 'restored');
  });

  it('writes its geometry on close and is put back there at the next start', async () => {
    const first = start();
    const window = await windowOf(desktop);
    await eventually(() => visible(window), 10_000, 'the window to show');
    await desktop.x('xdotool', 'windowsize', window, '320', '400');
    await desktop.x('xdotool', 'windowmove', window, '150', '120');
    await eventually(async () => {
      const g = await geometry(desktop, window);
      return g.x === 150 && g.y === 120 && g.width === 320;
    }, 5_000, 'the window to move');
    expect(await closeByWindowManager(desktop, window, first)).toBe(0);
    expect(JSON.parse(readFileSync(windowFile(), 'utf8'))).toEqual({ x: 150, y: 120, width: 320, height: 400 });

    start();
    const again = await windowOf(desktop);
    await eventually(async () => {
      const g = await geometry(desktop, again);
      return g.mapped && g.x === 150 && g.y === 120 && g.width === 320 && g.height === 400;
    }, 10_000, 'the saved geometry');
  });

  it('stays on all workspaces after Ctrl+Alt+P and after a second launch reveals it', async () => {
    start();
    const window = await windowOf(desktop);
    const onAllWorkspaces = async (when: string) =>
      eventually(async () => /= 4294967295$/m.test(await property(desktop, window, '_NET_WM_DESKTOP')), 5_000, `on all workspaces ${when}`);
    await eventually(() => visible(window), 10_000, 'the window to show');
    await onAllWorkspaces('at start');

    await desktop.x('xdotool', 'key', 'ctrl+alt+p');
    await eventually(async () => !(await visible(window)), 5_000, 'hidden');
    await desktop.x('xdotool', 'key', 'ctrl+alt+p');
    await eventually(() => visible(window), 5_000, 'shown again');
    await onAllWorkspaces('after Ctrl+Alt+P twice');

    await desktop.x('xdotool', 'key', 'ctrl+alt+p');
    await eventually(async () => !(await visible(window)), 5_000, 'hidden');
    expect(await launch(desktop, program).exited).toBe(0);
    await eventually(() => visible(window), 5_000, 'revealed by the second launch');
    await onAllWorkspaces('after a second launch');
  });

  it('starts at the configured size when window.json holds a size the window cannot take', async () => {
    mkdirSync(join(desktop.env.XDG_CONFIG_HOME!, appIdentifier), { recursive: true });
    for (const saved of [
      { x: 100, y: 100, width: 0, height: 400 },
      { x: 100, y: 100, width: 320, height: 0 },
    ]) {
      writeFileSync(windowFile(), JSON.stringify(saved));
      const overlay = start();
      const window = await windowOf(desktop);
      const shape = await eventually(async () => {
        const g = await geometry(desktop, window);
        return g.mapped ? g : undefined;
      }, 10_000, `the window to show with ${JSON.stringify(saved)}`).catch((error: Error) => {
        throw new Error(`${error.message}\n${overlay.output()}`);
      });
      expect([shape.width, shape.height]).toEqual([300, 220]);
      expect(await closeByWindowManager(desktop, window, overlay), overlay.output()).toBe(0);
    }
    // Sound JSON holding a size the window cannot take is ignored, not kept as damaged.
    expect(readdirSync(join(desktop.env.XDG_CONFIG_HOME!, appIdentifier)).filter((name) => name.includes('damaged'))).toEqual([]);
  });

  // Where no compositor answers to the name GTK falls back to X11 by itself; a compositor that
  // accepts and never answers would hold a process that chose Wayland at its first round trip.
  it.each([
    { name: 'no compositor behind the name', listen: false },
    { name: 'a compositor that never answers', listen: true },
  ])('uses X11 in a Wayland session ($name)', async ({ listen }) => {
    const socket = 'wayland-pnj-test';
    const compositor = createServer(() => {});
    if (listen) await new Promise<void>((done) => compositor.listen(join(desktop.env.XDG_RUNTIME_DIR!, socket), done));
    try {
      start({ WAYLAND_DISPLAY: socket, GDK_BACKEND: undefined });
      const window = await windowOf(desktop);
      await eventually(() => visible(window), 10_000, 'the window to show');
      expect(await property(desktop, window, '_NET_WM_STATE')).toMatch(/_NET_WM_STATE_ABOVE/);
    } finally {
      compositor.close();
    }
  });

  it('keeps the saved size and centres when the saved corner is off every work area', async () => {
    mkdirSync(join(desktop.env.XDG_CONFIG_HOME!, appIdentifier), { recursive: true });
    writeFileSync(windowFile(), JSON.stringify({ x: 5000, y: 40, width: 320, height: 400 }));
    start();
    const window = await windowOf(desktop);
    const centred = await eventually(async () => {
      const g = await geometry(desktop, window);
      return g.mapped && g.width === 320 ? g : undefined;
    }, 10_000, 'the window to show');
    // The virtual screen is 1280 × 800.
    expect(Math.abs(centred.x - (1280 - 320) / 2)).toBeLessThanOrEqual(2);
    expect(Math.abs(centred.y - (800 - 400) / 2)).toBeLessThanOrEqual(2);
  });
});
