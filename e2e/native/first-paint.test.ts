// A first start of the real overlay, seen the way a player sees it: the window appears in the
// theme's colours and goes on to its loading screen, never showing a black frame first.
import { execFile } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, afterEach, beforeAll, expect, it } from 'vitest';
import { startSimulator, type Simulator } from '../../tools/veltra-sim/simulator';
import { eventually, findWindows, launch, repoRoot, startDesktop, type Desktop, type Overlay } from './support/desktop';

const run = promisify(execFile);
const FRAMES_DIR = join(repoRoot, 'build', 'screenshots', 'first-paint');
/** How long after the window maps its frames are taken. */
const WATCH_MS = 3_000;

let desktop: Desktop;
let simulator: Simulator;
let overlay: Overlay | undefined;

beforeAll(async () => {
  // A slow API keeps the loading screen up for the whole watch.
  simulator = await startSimulator({ faults: { latencyMs: 400 } });
  desktop = await startDesktop();
  rmSync(FRAMES_DIR, { recursive: true, force: true });
  mkdirSync(FRAMES_DIR, { recursive: true });
});
afterEach(async () => {
  overlay?.process.kill('SIGKILL');
  await overlay?.exited;
  overlay = undefined;
});
afterAll(async () => {
  await desktop?.stop();
  await simulator?.stop();
});

type Pixel = [r: number, g: number, b: number];

/** The picture's pixels (every second one each way), as red, green and blue from 0 to 255. */
async function pixelsOf(file: string): Promise<Pixel[]> {
  const { stdout } = await run('convert', [file, '-sample', '50%', '-depth', '8', 'rgb:-'], { encoding: 'buffer', maxBuffer: 1 << 24 });
  const pixels: Pixel[] = [];
  for (let at = 0; at + 2 < stdout.length; at += 3) pixels.push([stdout[at], stdout[at + 1], stdout[at + 2]]);
  return pixels;
}

const shareOf = (pixels: Pixel[], holds: (pixel: Pixel) => boolean) => pixels.filter(holds).length / pixels.length;
const near = (hex: string) => {
  const want = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return (pixel: Pixel) => pixel.every((value, i) => Math.abs(value - want[i]) <= 8);
};
/** Black or nearly so: what a window shows before anything is drawn in it. */
const BLACK = ([r, g, b]: Pixel) => r < 20 && g < 20 && b < 20;
/** The default theme's page colour. */
const PAGE = near('#26283a');
/** The default theme's accent (#e4f33f), also where the pulsing mark lets the page through. */
const ACCENT = ([r, g, b]: Pixel) => r > 100 && g > 115 && b < 80;

/** Whether the window is mapped and viewable. */
async function viewable(window: string): Promise<boolean> {
  const info = await desktop.x('xwininfo', '-id', window).catch(() => '');
  return /Map State: IsViewable/.test(info);
}

function launchFirstStart(): Overlay {
  return launch(desktop, 'pnj-veltra', { PNJ_API_BASE_URL: `${simulator.baseUrl}/` });
}

/** The window as soon as it exists, before it maps. */
function windowCreated(): Promise<string> {
  return eventually(async () => (await findWindows(desktop))[0], 30_000, 'the overlay window');
}

it('a window shown before the overlay has drawn anything in it is the theme’s page colour, not black', async () => {
  overlay = launchFirstStart();
  const window = await windowCreated();
  // The overlay is held still, so it cannot draw: what shows is what the X server fills the window with.
  overlay.process.kill('SIGSTOP');
  expect(await viewable(window), 'the window was already shown when it was found').toBe(false);
  await desktop.x('xdotool', 'windowmap', '--sync', window);
  const file = join(FRAMES_DIR, 'before-drawing.png');
  await desktop.x('import', '-window', window, file);
  const pixels = await pixelsOf(file);
  expect(shareOf(pixels, BLACK)).toBeLessThan(0.5);
  expect(shareOf(pixels, PAGE)).toBeGreaterThan(0.95);
}, 120_000);

it('from the moment it maps, every frame is in the theme’s colours, none mostly black, up to the loading screen', async () => {
  overlay = launchFirstStart();
  const window = await windowCreated();
  await eventually(() => viewable(window), 30_000, 'the window to map');

  const frames: string[] = [];
  const until = Date.now() + WATCH_MS;
  while (Date.now() < until) {
    const file = join(FRAMES_DIR, `frame-${String(frames.length).padStart(3, '0')}.png`);
    try {
      await desktop.x('import', '-window', window, file);
      frames.push(file);
    } catch {
      // a frame the server could not give (the window being reconfigured): the next one counts
    }
  }
  expect(frames.length).toBeGreaterThan(2);

  const looks: { file: string; black: number; page: number }[] = [];
  for (const file of frames) {
    const pixels = await pixelsOf(file);
    looks.push({ file, black: shareOf(pixels, BLACK), page: shareOf(pixels, PAGE) });
  }
  expect(looks.filter(({ black }) => black > 0.5), `mostly black frames among ${frames.length}`).toEqual([]);
  // Every frame is mostly the theme's page colour: the bare window, the page, the loading screen.
  expect(looks.filter(({ page }) => page < 0.5), `frames not in the theme's colours among ${frames.length}`).toEqual([]);
  // ... and the watch ends on the loading screen, its mark and bar in the accent colour.
  expect(shareOf(await pixelsOf(frames.at(-1)!), ACCENT)).toBeGreaterThan(0.005);
}, 180_000);
