// One overlay per user on Windows: a second launch hands over to the running overlay and exits 0
// without a window, the running one comes back on top, and only the first ever holds Ctrl+Alt+P.
import { expect, it } from 'vitest';
import { describeOnWindows, eventually, productName, useWineDesktop, type WineDesktop, type WineProgram, type WindowReport } from './support/wine';

let desktop: WineDesktop;

const overlayWindows = () => desktop.windows('--exe', 'pnj-veltra.exe', '--title', productName);

async function running(): Promise<{ overlay: WineProgram; window: WindowReport }> {
  const overlay = desktop.launch({ page: [] });
  await overlay.line((line) => line.fake === 'idle', 'the first overlay to start');
  return { overlay, window: await desktop.overlayWindowWhen('the first overlay to show', (window) => window.visible) };
}

describeOnWindows('single instance on Windows', () => {
  useWineDesktop((made) => (desktop = made));

  it('a second launch exits 0 without a window and brings the hidden overlay back, and the shortcut stays with the first', async () => {
    const { overlay, window } = await running();
    await desktop.inspector('chord');
    await desktop.overlayWindowWhen('hidden by the shortcut', (shown) => !shown.visible);

    const second = desktop.launch({ page: [] });
    expect(await second.exited, second.output()).toBe(0);
    // The second process never made a page or a window, and never tried for the shortcut.
    expect(second.lines()).toEqual([]);
    expect(second.output()).not.toMatch(/already taken/);
    const back = await desktop.overlayWindowWhen('the first overlay to come back', (shown) => shown.visible && !shown.minimized);
    expect(back.hwnd).toBe(window.hwnd);
    expect(back.topmost).toBe(true);
    expect(await overlayWindows()).toHaveLength(1);

    // Still the first overlay's shortcut, once the second is gone.
    await desktop.inspector('chord');
    await desktop.overlayWindowWhen('hidden again by the shortcut', (shown) => !shown.visible);
    expect(overlay.output()).not.toMatch(/already taken/);
  });

  it('a second launch restores a minimised overlay', async () => {
    const overlay = desktop.launch({ page: [{ invoke: 'minimize_window' }] });
    await overlay.line((line) => line.fake === 'idle', 'the overlay to start');
    await desktop.overlayWindowWhen('minimised by the page', (window) => window.minimized);
    expect(await desktop.launch({ page: [] }).exited).toBe(0);
    await desktop.overlayWindowWhen('restored by the second launch', (window) => window.visible && !window.minimized);
  });

  it('of three launches at the same moment, one opens the window and the others hand over and exit 0', async () => {
    const launches = [desktop.launch({ page: [] }), desktop.launch({ page: [] }), desktop.launch({ page: [] })];
    const exits = new Map<WineProgram, number | null>();
    for (const one of launches) void one.exited.then((status) => exits.set(one, status));
    await eventually(async () => exits.size === 2, 30_000, 'two launches to hand over and exit');
    expect([...exits.values()]).toEqual([0, 0]);

    const [first] = launches.filter((one) => !exits.has(one));
    await first.line((line) => line.fake === 'idle', 'the remaining overlay to start');
    await desktop.overlayWindowWhen('its window to show', (window) => window.visible);
    expect(await overlayWindows()).toHaveLength(1);
    expect(first.output()).not.toMatch(/already taken/);
  });
});
