// The overlay installed as a desktop application: `make install` into a private prefix whose
// path holds a space, with private XDG folders; the installed entry and metainfo pass Debian's
// validators; the entry, launched the way a desktop launches it, opens the overlay with the
// application's WM_CLASS and icon; the installed copy updates itself in place; `make uninstall`
// leaves nothing behind.
import { execFile, execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { readFile, stat } from 'node:fs/promises';
import { join, relative } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import { startSimulator, type Simulator } from '../../tools/veltra-sim/simulator';
import { offerExecutable } from './support/updates';
import { buildDir, eventually, findWindows, property, repoRoot, startDesktop, windowOf, type Desktop } from './support/desktop';

const run = promisify(execFile);
const settings = JSON.parse(readFileSync(join(repoRoot, 'config', 'endpoints.json'), 'utf8')) as Record<string, string>;
const appId = settings.appIdentifier;
const iconSizes = [16, 24, 32, 48, 64, 128, 256, 512];
const devKey = join(repoRoot, 'tools', 'veltra-sim', 'update-keys', 'test.key');

function hasTool(name: string): boolean {
  try {
    execFileSync('which', [name], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

const ready =
  existsSync(join(buildDir, 'pnj-veltra')) &&
  ['Xvfb', 'gio', 'desktop-file-validate', 'appstreamcli', 'minisign', 'convert'].every(hasTool);

function filesBelow(folder: string): string[] {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => !entry.isDirectory())
    .map((entry) => relative(folder, join(entry.parentPath, entry.name)))
    .sort();
}

function digest(file: string): string {
  return createHash('sha256').update(readFileSync(file)).digest('hex');
}

/** The keys of a desktop entry's main group. */
function entryKeys(file: string): Map<string, string> {
  const keys = new Map<string, string>();
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) keys.set(line.slice(0, at), line.slice(at + 1));
  }
  return keys;
}

/** Width and height from a PNG's header. */
function pngSize(file: string): [number, number] {
  const bytes = readFileSync(file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

/** The images of a window's _NET_WM_ICON: width, height and ARGB pixels each. */
function windowIcons(text: string): { width: number; height: number; pixels: number[] }[] {
  const values = text.slice(text.indexOf('=') + 1).split(',').map(Number);
  const icons = [];
  for (let at = 0; at + 2 <= values.length; ) {
    const [width, height] = values.slice(at, at + 2);
    icons.push({ width, height, pixels: values.slice(at + 2, at + 2 + width * height) });
    at += 2 + width * height;
  }
  return icons;
}

/** A PNG's pixels as _NET_WM_ICON carries them: one ARGB number each. */
async function argbPixels(png: string): Promise<number[]> {
  const { stdout } = await run('convert', [png, '-depth', '8', 'rgba:-'], { encoding: 'buffer', maxBuffer: 1 << 24 });
  const pixels: number[] = [];
  for (let at = 0; at < stdout.length; at += 4) {
    pixels.push(((stdout[at + 3] << 24) | (stdout[at] << 16) | (stdout[at + 1] << 8) | stdout[at + 2]) >>> 0);
  }
  return pixels;
}

function gone(pid: number): boolean {
  try {
    // A process nobody has reaped yet is gone too.
    return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1]?.startsWith('Z') ?? true;
  } catch {
    return true;
  }
}

describe.skipIf(!ready)('the overlay installed per user', () => {
  let desktop: Desktop;
  let simulator: Simulator;
  let prefix: string;
  let env: NodeJS.ProcessEnv;
  let original: string;
  const launched: number[] = [];

  const installed = (path: string) => join(prefix, path);
  const executable = () => installed('bin/pnj-veltra');
  const applicationEntry = () => installed(`share/applications/${appId}.desktop`);
  const autostartEntry = () => join(env.XDG_CONFIG_HOME!, 'autostart', `${appId}.desktop`);
  const metainfo = () => installed(`share/metainfo/${appId}.metainfo.xml`);

  /** make's own targets, the build itself left to the caller (the native tests share build/). */
  async function make(...args: string[]): Promise<void> {
    await run('make', ['--no-print-directory', '-o', 'build', ...args, `BUILD_DIR=${buildDir}`, `PREFIX=${prefix}`], {
      cwd: repoRoot,
      env,
    });
  }

  /** Launches the entry as a desktop does (GLib's desktop-entry launcher) and finds its window. */
  async function launchEntry(extraEnv: NodeJS.ProcessEnv = {}): Promise<{ window: string; pid: number }> {
    // The overlay inherits gio's output: waiting for gio to exit, not for its output to end.
    const gio = spawn('gio', ['launch', applicationEntry()], { cwd: desktop.home, env: { ...env, ...extraEnv }, stdio: 'ignore' });
    expect(await new Promise((exited) => gio.on('exit', exited))).toBe(0);
    const window = await windowOf(desktop);
    const pid = Number(/=\s*(\d+)/.exec(await property(desktop, window, '_NET_WM_PID'))?.[1]);
    launched.push(pid);
    return { window, pid };
  }

  async function stopOverlay(pid: number): Promise<void> {
    if (!gone(pid)) process.kill(pid, 'SIGTERM');
    await eventually(async () => gone(pid) && (await findWindows(desktop)).length === 0, 15_000, 'the overlay to end');
  }

  beforeAll(async () => {
    desktop = await startDesktop();
    simulator = await startSimulator();
    prefix = join(desktop.home, 'Player One', '.local');
    env = {
      ...desktop.env,
      XDG_DATA_HOME: join(prefix, 'share'),
      PNJ_API_BASE_URL: `${simulator.baseUrl}/`,
      PNJ_LOOK_RENDERER_BASE: simulator.baseUrl,
      PNJ_PORTRAIT_CACHE_BASE: simulator.baseUrl,
    };
    await make('install', 'AUTOSTART=1');
    original = digest(executable());
  }, 120_000);

  // One overlay at a time: a second would hand over to the first and end.
  afterEach(async () => {
    for (const pid of launched.splice(0)) await stopOverlay(pid);
  });

  afterAll(async () => {
    await simulator?.stop();
    await desktop?.stop();
  });

  test('installs the executable, the entry, the hicolor icons and the metainfo below the prefix, and the entry for log-in', () => {
    expect(filesBelow(prefix)).toEqual(
      [
        'bin/pnj-veltra',
        `share/applications/${appId}.desktop`,
        `share/metainfo/${appId}.metainfo.xml`,
        `share/icons/hicolor/scalable/apps/${appId}.svg`,
        ...iconSizes.map((size) => `share/icons/hicolor/${size}x${size}/apps/${appId}.png`),
      ].sort(),
    );
    for (const size of iconSizes) {
      expect(pngSize(installed(`share/icons/hicolor/${size}x${size}/apps/${appId}.png`)), `${size} px icon`).toEqual([size, size]);
    }
    // The self-update writes beside the executable and renames over it.
    expect(statSync(executable()).mode & 0o700).toBe(0o700);
    expect(readFileSync(autostartEntry(), 'utf8')).toBe(readFileSync(applicationEntry(), 'utf8'));
  });

  test('the entry and the metainfo pass desktop-file-validate and appstreamcli', async () => {
    for (const entry of [applicationEntry(), autostartEntry()]) {
      const { stdout, stderr } = await run('desktop-file-validate', [entry]);
      expect(`${stdout}${stderr}`).not.toMatch(/error|warning/);
    }
    const { stdout } = await run('appstreamcli', ['validate', '--no-net', metainfo()]);
    expect(stdout).toMatch(/Validation was successful/);
  });

  test("the entry names the application, its icon and window class, in the overlay's four languages", () => {
    const keys = entryKeys(applicationEntry());
    expect(keys.get('Name')).toBe(settings.productName);
    expect(keys.get('Icon')).toBe(appId);
    expect(keys.get('StartupWMClass')).toBe(appId);
    expect(keys.get('Categories')).toBe('Game;Utility;');
    const comments = ['Comment', 'Comment[fr]', 'Comment[de]', 'Comment[es]'].map((key) => keys.get(key));
    expect(comments.every(Boolean)).toBe(true);
    expect(new Set(comments).size).toBe(4);
    // The prefix holds a space: the Exec argument is quoted.
    expect(keys.get('Exec')).toBe(`"${executable()}"`);

    const text = readFileSync(metainfo(), 'utf8');
    expect(text).toContain(`<launchable type="desktop-id">${appId}.desktop</launchable>`);
    expect(text).toMatch(new RegExp(`<release version="${settings.version.replaceAll('.', '\\.')}" date="\\d{4}-\\d\\d-\\d\\d"/>`));
    expect(text).toMatch(/<screenshot type="default">[\s\S]*<image>https:\/\/[^<]+\.png<\/image>/);
  });

  test('launched from its entry, the installed overlay opens a window with the application class and icon', async () => {
    const { window, pid } = await launchEntry();

    expect(readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0]).toBe(executable());
    const startupClass = entryKeys(applicationEntry()).get('StartupWMClass');
    expect(await property(desktop, window, 'WM_CLASS')).toContain(`"${startupClass}", "${startupClass}"`);
    const icons = windowIcons(await desktop.x('xprop', '-id', window, '-notype', '32c', '_NET_WM_ICON'));
    expect(icons.map((icon) => icon.width).sort((a, b) => a - b)).toEqual([16, 24, 32, 48, 64, 128]);
    for (const icon of icons) {
      const png = installed(`share/icons/hicolor/${icon.width}x${icon.height}/apps/${appId}.png`);
      expect(icon.pixels, `${icon.width} px window icon`).toEqual(await argbPixels(png));
    }
  }, 60_000);

  test('a newer signed executable from the feed replaces the installed one in place', async () => {
    const newBuild = '#!/bin/sh\necho "new build $*"\n';
    await offerExecutable(simulator, desktop.home, newBuild, devKey);

    await launchEntry({ PNJ_UPDATE_FEED_URL: `${simulator.baseUrl}/pnj/latest.json` });

    await eventually(
      async () => (await stat(executable())).size === newBuild.length && (await readFile(executable(), 'utf8')) === newBuild,
      90_000,
      'the installed executable to be replaced',
    );
    expect(digest(`${executable()}.old`)).toBe(original);
    expect(statSync(executable()).mode & 0o111).not.toBe(0);
  }, 120_000);

  test('uninstall leaves nothing behind, the update left-overs and the log-in entry included', async () => {
    await make('uninstall');

    // What the overlay wrote to its data folder ($XDG_DATA_HOME) is the user's, kept like the
    // configuration and the cache.
    const userData = join('share', appId);
    const left = readdirSync(prefix, { recursive: true }).filter((path) => path !== 'share' && !`${path}/`.startsWith(`${userData}/`));
    expect(left).toEqual([]);
    expect(existsSync(join(env.XDG_CONFIG_HOME!, 'autostart'))).toBe(false);
  });
});
