// A private desktop for end-to-end tests of the real overlay: Xvfb + openbox, private XDG
// folders, and the X tools that drive and inspect the window.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import endpoints from '../../../config/endpoints.json' with { type: 'json' };

const run = promisify(execFile);
export const repoRoot = resolve(import.meta.dirname, '../../..');
export const buildDir = join(repoRoot, process.env.PNJ_BUILD_DIR ?? 'build');

/** The build's application id, which names the overlay's config, cache and runtime files. */
export const appIdentifier = endpoints.appIdentifier;
/** The port of the build's game-data address: a simulator or fake API must listen there for the overlay to reach it. */
export const apiPort = Number(new URL(endpoints.apiBaseUrl).port);
/** The port of the build's update feed address. */
export const updateFeedPort = Number(new URL(endpoints.updateFeedEndpoint).port);

export interface Desktop {
  display: string;
  home: string;
  env: NodeJS.ProcessEnv;
  x(command: string, ...args: string[]): Promise<string>;
  stop(): Promise<void>;
}

/** Xvfb with openbox, or with another window manager that scripts/virtual-display.sh knows. */
export async function startDesktop(windowManager = 'openbox'): Promise<Desktop> {
  const { stdout } = await run(join(repoRoot, 'scripts/virtual-display.sh'), ['--wm', windowManager]);
  const [display, xvfb, wm] = stdout.trim().split(/\s+/);
  const home = mkdtempSync(join(tmpdir(), 'pnj-e2e-'));
  const runtime = join(home, 'run');
  mkdirSync(runtime, { mode: 0o700 });
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_RUNTIME_DIR: runtime,
    WEBKIT_DISABLE_COMPOSITING_MODE: '1',
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
    LIBGL_ALWAYS_SOFTWARE: '1',
    LANG: 'fr_FR.UTF-8',
    // No update feed unless a test sets one: nothing may replace the binary under test.
    PNJ_UPDATE_FEED_URL: 'http://127.0.0.1:9/pnj/latest.json',
  };
  return {
    display,
    home,
    env,
    x: async (command, ...args) => (await run(command, args, { env, timeout: 15_000 })).stdout,
    stop: async () => {
      for (const pid of [wm, xvfb]) {
        try {
          process.kill(Number(pid));
        } catch {
          // already gone
        }
      }
      // WebKit's helper processes may still be writing their caches for a moment after the
      // overlay is gone: removing retries while the folder refills.
      // On a loaded machine they can take seconds; a folder left in the temporary folder is
      // no fault of the overlay's, so it never fails a test.
      await removeRefilledFolder(home, 15_000);
    },
  };
}

// Tries again every quarter second, without blocking the event loop, for at most `withinMs`.
async function removeRefilledFolder(folder: string, withinMs: number): Promise<void> {
  const deadline = Date.now() + withinMs;
  for (;;) {
    try {
      rmSync(folder, { recursive: true, force: true });
      return;
    } catch (error) {
      if (Date.now() >= deadline) {
        console.warn(`left ${folder} behind: ${error}`);
        return;
      }
      await new Promise((again) => setTimeout(again, 250));
    }
  }
}

/**
 * Closes the window as the window manager's close button does, and waits for the overlay to
 * exit. The request is sent again every two seconds: a window manager may drop one that comes
 * while it is still busy with the window. (xdotool's windowclose would destroy the X window
 * under the toolkit instead.)
 */
export async function closeByWindowManager(desktop: Desktop, window: string, overlay: Overlay): Promise<number | null> {
  let exited = false;
  void overlay.exited.then(() => (exited = true));
  for (let attempt = 0; attempt < 10 && !exited; attempt++) {
    await desktop.x('wmctrl', '-i', '-c', window).catch(() => '');
    await Promise.race([overlay.exited, new Promise((later) => setTimeout(later, 2_000))]);
  }
  return overlay.exited;
}

export interface Overlay {
  process: ChildProcess;
  exited: Promise<number | null>;
  output: () => string;
}

export function launch(desktop: Desktop, program = 'pnj-veltra', extraEnv: NodeJS.ProcessEnv = {}): Overlay {
  const child = spawn(join(buildDir, program), [], { env: { ...desktop.env, ...extraEnv }, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout?.on('data', (chunk) => (output += chunk));
  child.stderr?.on('data', (chunk) => (output += chunk));
  const exited = new Promise<number | null>((done) => child.on('exit', (code) => done(code)));
  return { process: child, exited, output: () => output };
}

export async function eventually<T>(probe: () => Promise<T | undefined | null | false>, timeoutMs = 15_000, what = 'condition'): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  while (Date.now() < deadline) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    await new Promise((r) => setTimeout(r, 150));
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ''}`);
}

/** The overlay's top-level windows by title. */
export async function findWindows(desktop: Desktop): Promise<string[]> {
  try {
    return (await desktop.x('xdotool', 'search', '--name', '^PNJ Veltra$')).split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

export async function windowOf(desktop: Desktop): Promise<string> {
  return eventually(async () => (await findWindows(desktop))[0], 15_000, 'the overlay window');
}

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
  mapped: boolean;
}

export async function geometry(desktop: Desktop, window: string): Promise<Geometry> {
  const info = await desktop.x('xwininfo', '-id', window);
  const number = (label: string) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
  return {
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
    mapped: /Map State: IsViewable/.test(info),
  };
}

export async function property(desktop: Desktop, window: string, name: string): Promise<string> {
  return desktop.x('xprop', '-id', window, name);
}

export async function clipboard(desktop: Desktop): Promise<string> {
  return desktop.x('xclip', '-selection', 'clipboard', '-o');
}
