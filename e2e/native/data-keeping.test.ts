// What the real overlay does to keep the user's files: damaged documents set aside and named to
// the page, and the session's end (signals, the X server going away) ending like the close button.
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { sampleCatalog } from '../../ui/gamedata/testing/fixtures';
import { defaultSettings } from '../../ui/settings/document';
import { appIdentifier, clipboard, eventually, geometry, launch, property, startDesktop, windowOf, type Desktop, type Overlay } from './support/desktop';

let desktop: Desktop;
let running: Overlay | null = null;

beforeEach(async () => {
  desktop = await startDesktop();
});
afterEach(async () => {
  running?.process.kill('SIGKILL');
  await running?.exited;
  running = null;
  await desktop.stop();
});

const configFolder = () => join(desktop.env.XDG_CONFIG_HOME!, appIdentifier);
const cacheFolder = () => join(desktop.env.XDG_CACHE_HOME!, appIdentifier);
const damagedCopies = (stem: string) =>
  readdirSync(configFolder())
    .filter((name) => name.startsWith(`${stem}.damaged-`))
    .map((name) => join(configFolder(), name));

type Step = { ok?: unknown; error?: string };
async function probeReport(): Promise<Record<string, Step>> {
  running = launch(desktop, 'pnj-bridge-probe');
  await windowOf(desktop);
  const text = await eventually(async () => {
    const value = await clipboard(desktop);
    return value.includes('"steps"') ? value : undefined;
  }, 30_000, 'the probe report on the clipboard');
  return JSON.parse(text).steps;
}

async function moveTo(window: string, x: number, y: number): Promise<void> {
  await desktop.x('xdotool', 'windowmove', window, String(x), String(y));
  await eventually(async () => {
    const g = await geometry(desktop, window);
    return g.mapped && g.x === x && g.y === y;
  }, 10_000, `the window to move to ${x},${y}`);
}

const profiles = '{\n  "version": 2,\n  "profiles": [{"id": "p1", "name": "Donjons", "favorites": [7, 9]}],\n  "fixes": {"7": "3,-4"},\n}';

describe('damaged documents', () => {
  it.each([
    { damage: 'a trailing comma', bytes: Buffer.from(profiles) },
    { damage: 'nesting 200 levels deep', bytes: Buffer.from(`{"profiles": ${'['.repeat(200)}${']'.repeat(200)}}`) },
    { damage: 'more than 4 MiB', bytes: Buffer.from(`{"profiles": [], "pad": "${'x'.repeat(4 * 1024 * 1024)}"}`) },
  ])('settings.json with $damage is set aside byte for byte and named by load_settings', async ({ bytes }) => {
    mkdirSync(configFolder(), { recursive: true });
    writeFileSync(join(configFolder(), 'settings.json'), bytes);
    writeFileSync(join(configFolder(), 'window.json'), '{"x": 10, "y": 10, "width": 320'); // cut short

    const steps = await probeReport();
    const [windowCopy] = damagedCopies('window');
    const [settingsCopy] = damagedCopies('settings');
    expect(windowCopy).toMatch(/\/window\.damaged-\d{8}-\d{6}\.json$/);
    expect(settingsCopy).toMatch(/\/settings\.damaged-\d{8}-\d{6}\.json$/);
    expect(readFileSync(settingsCopy).equals(bytes)).toBe(true);
    expect(readFileSync(windowCopy, 'utf8')).toBe('{"x": 10, "y": 10, "width": 320');
    // The load that set the settings aside names both; every later one still names the window's.
    expect(steps.first_load_settings).toEqual({ ok: { settings: null, damaged: [windowCopy, settingsCopy], first_frame: null } });
    expect(steps.load_settings).toEqual({ ok: { settings: null, damaged: [windowCopy], first_frame: null } });
  });

  it('reads a stray Latin-1 byte as U+FFFD and keeps no copy', async () => {
    mkdirSync(configFolder(), { recursive: true });
    writeFileSync(join(configFolder(), 'settings.json'), Buffer.from([...Buffer.from('{"name": "Na'), 0xef, ...Buffer.from('ve"}')]));
    const steps = await probeReport();
    expect(steps.first_load_settings).toEqual({ ok: { settings: { name: 'Na\uFFFDve' }, damaged: [], first_frame: null } });
    expect(damagedCopies('settings')).toEqual([]);
  });

  it.each([
    { damage: 'cut short', bytes: '{"format": 1, "npcs": [' },
    { damage: 'over 16 MiB', bytes: `{"format": 1, "npcs": [], "pad": "${'x'.repeat(16 * 1024 * 1024)}"}` },
  ])('a catalog $damage is not kept: it reads as nothing stored, to be fetched again', async ({ bytes }) => {
    mkdirSync(cacheFolder(), { recursive: true });
    writeFileSync(join(cacheFolder(), 'catalog.json'), bytes);
    const steps = await probeReport();
    expect(steps.load_catalog).toEqual({ ok: null });
    expect(steps.early_stored_catalog).toEqual({ ok: null });
    expect(readdirSync(cacheFolder()).filter((name) => name.includes('damaged'))).toEqual([]);
  });
});

// 0.3 and 1 as the window's alpha property: 77 and 255 times 0x01010101.
const alphaOf = { 0.3: '1296911693', 1: '4294967295' } as const;

describe('the end of a session', () => {
  it.each(['SIGTERM', 'SIGINT', 'SIGHUP'] as const)(
    '%s after a move and a settings change still pending ends with both stored and status 0',
    async (signal) => {
      mkdirSync(configFolder(), { recursive: true });
      mkdirSync(cacheFolder(), { recursive: true });
      writeFileSync(join(configFolder(), 'settings.json'), JSON.stringify({ ...defaultSettings('fr'), opacity: 0.5 }));
      writeFileSync(join(cacheFolder(), 'catalog.json'), JSON.stringify(sampleCatalog()));
      const settingsFile = join(configFolder(), 'settings.json');
      const storedOpacity = () => JSON.parse(readFileSync(settingsFile, 'utf8')).opacity;
      const overlay = launch(desktop);
      running = overlay;
      const window = await windowOf(desktop);
      await eventually(async () => (await property(desktop, window, '_NET_WM_WINDOW_OPACITY')).includes('2155905152'), 30_000, 'the page to apply its settings');
      await moveTo(window, 150, 120);

      // The opacity slider of the settings sheet (the default 300 × 220 layout); Home and End
      // move it to its ends. The page applies the opacity at once and saves 250 ms later: the
      // signal goes as soon as the window shows the change, and while the file does not.
      await desktop.x('xdotool', 'mousemove', '--window', window, '233', '13', 'click', '1');
      await new Promise((r) => setTimeout(r, 1500));
      await desktop.x('xdotool', 'mousemove', '--window', window, '121', '170', 'click', '1');
      let wanted: 0.3 | 1 = 1;
      for (let attempt = 0; ; attempt++) {
        wanted = wanted === 1 ? 0.3 : 1;
        await desktop.x('xdotool', 'key', wanted === 1 ? 'End' : 'Home');
        await eventually(async () => (await property(desktop, window, '_NET_WM_WINDOW_OPACITY')).includes(alphaOf[wanted]), 10_000, `opacity ${wanted}`);
        if (storedOpacity() !== wanted) break;
        expect(attempt, 'a change caught before its save').toBeLessThan(10);
      }
      overlay.process.kill(signal);
      expect(await overlay.exited, overlay.output()).toBe(0);
      expect(overlay.process.signalCode).toBeNull();
      running = null;

      expect(storedOpacity(), overlay.output()).toBe(wanted);
      expect(JSON.parse(readFileSync(join(configFolder(), 'window.json'), 'utf8'))).toEqual({ x: 150, y: 120, width: 300, height: 220 });
    },
    120_000,
  );

  it.each([
    { name: 'one signal: the window closes after its wait', signals: ['SIGTERM'] as const, waited: true },
    { name: 'a second signal: the window closes at once', signals: ['SIGTERM', 'SIGINT'] as const, waited: false },
  ])('a page that never answers the close: $name, geometry written, status 0', async ({ signals, waited }) => {
    mkdirSync(configFolder(), { recursive: true });
    writeFileSync(join(configFolder(), 'settings.json'), JSON.stringify({ probe: 'hangOnLeave' }));
    const overlay = launch(desktop, 'pnj-bridge-probe');
    running = overlay;
    const window = await windowOf(desktop);
    await eventually(async () => (await clipboard(desktop)).includes('"hangOnLeave"'), 30_000, 'the probe to be ready');
    await moveTo(window, 200, 90);
    for (const signal of signals) {
      overlay.process.kill(signal);
      await new Promise((r) => setTimeout(r, 200));
    }
    expect(await overlay.exited, overlay.output()).toBe(0);
    running = null;
    expect(overlay.output().includes('the page did not answer the close'), overlay.output()).toBe(waited);
    expect(JSON.parse(readFileSync(join(configFolder(), 'window.json'), 'utf8'))).toEqual({ x: 200, y: 90, width: 300, height: 220 });
  }, 60_000);

  it('the X server going away: the geometry already known is written before the process ends', async () => {
    const overlay = launch(desktop, 'pnj-bridge-probe');
    running = overlay;
    const window = await windowOf(desktop);
    await eventually(async () => (await clipboard(desktop)).includes('"steps"'), 30_000, 'the probe report');
    await moveTo(window, 60, 70);
    // The X server is the process listening on the display's socket.
    const sockets = await desktop.x('ss', '-xlpH', 'src', `/tmp/.X11-unix/X${desktop.display.slice(1)}`);
    const server = Number(/"Xvfb",pid=(\d+)/.exec(sockets)?.[1]);
    expect(server).toBeGreaterThan(0);
    process.kill(server, 'SIGKILL');
    await overlay.exited;
    running = null;
    expect(JSON.parse(readFileSync(join(configFolder(), 'window.json'), 'utf8'))).toEqual({ x: 60, y: 70, width: 300, height: 220 });
    expect(readdirSync(configFolder()).filter((name) => name.endsWith('.tmp'))).toEqual([]);
    expect(existsSync(join(configFolder(), 'settings.json'))).toBe(true);
  }, 60_000);
});
