// Where the window comes back: a saved corner from which the header can still be reached (a
// 60 × 30 pixel strip on screen) is restored exactly, even partly off-screen, at start, after
// Ctrl+Alt+P and after a second launch; other corners are centred. The window manager must not
// move it back on screen, so this runs under openbox and under icewm. The probe page keeps
// these independent of the page's own start-up.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appIdentifier, closeByWindowManager, eventually, geometry, launch, startDesktop, windowOf, type Desktop, type Geometry } from './support/desktop';

const program = 'pnj-bridge-probe';
// The virtual screen is 1280 × 800 with no panels; the saved window is 320 × 240.
const [width, height] = [320, 240];
const centre = { x: (1280 - width) / 2, y: (800 - height) / 2 };

const cases = [
  { name: 'on screen', saved: { x: 150, y: 120 } },
  { name: '50 px past the left edge', saved: { x: -50, y: 100 } },
  { name: 'past the right edge, 80 px left to grab', saved: { x: 1200, y: 100 } },
  { name: 'past the bottom edge, 100 px left to grab', saved: { x: 500, y: 700 } },
  { name: 'past the top-left corner', saved: { x: -20, y: -10 } },
  { name: '70 px past the left edge: centred', saved: { x: -70, y: 100 }, restored: centre },
];

for (const windowManager of ['openbox', 'icewm']) {
  describe(`saved position under ${windowManager}`, () => {
    let desktop: Desktop;
    beforeAll(async () => {
      desktop = await startDesktop(windowManager);
    });
    afterAll(async () => {
      await desktop?.stop();
    });

    const windowFile = () => join(desktop.env.XDG_CONFIG_HOME!, appIdentifier, 'window.json');
    const corner = (g: Geometry) => ({ x: g.x, y: g.y, width: g.width, height: g.height });

    it.each(cases)('$name', async ({ saved, restored = saved }) => {
      mkdirSync(join(desktop.env.XDG_CONFIG_HOME!, appIdentifier), { recursive: true });
      writeFileSync(windowFile(), JSON.stringify({ ...saved, width, height }));
      const overlay = launch(desktop, program);
      try {
        const window = await windowOf(desktop);
        const want = { ...restored, width, height };
        // Eventually: the window manager may still be placing the window when it is first seen.
        const placedAt = async (what: string) => {
          let last: Geometry | undefined;
          await eventually(async () => {
            last = await geometry(desktop, window);
            return last.mapped && last.x === want.x && last.y === want.y && last.width === width && last.height === height;
          }, 5_000, what).catch(() => {});
          expect(last && corner(last), what).toEqual(want);
        };
        await placedAt('at start');

        await desktop.x('xdotool', 'key', 'ctrl+alt+p');
        await eventually(async () => !(await geometry(desktop, window)).mapped, 5_000, 'the shortcut to hide the window');
        await desktop.x('xdotool', 'key', 'ctrl+alt+p');
        await placedAt('after Ctrl+Alt+P twice');

        await desktop.x('xdotool', 'key', 'ctrl+alt+p');
        await eventually(async () => !(await geometry(desktop, window)).mapped, 5_000, 'the shortcut to hide the window');
        expect(await launch(desktop, program).exited).toBe(0);
        await placedAt('after a second launch');

        expect(await closeByWindowManager(desktop, window, overlay)).toBe(0);
        expect(JSON.parse(readFileSync(windowFile(), 'utf8')), 'window.json after close').toEqual(want);
      } finally {
        overlay.process.kill();
        await overlay.exited;
      }
    });
  });
}
