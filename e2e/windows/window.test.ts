// The overlay window of the Windows executable under Wine, driven by the scripted fake page: a
// frameless layered topmost popup, its opacity from the page's set_opacity, Ctrl+Alt+P, and the
// geometry put back from window.json.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, it } from 'vitest';
import { describeOnWindows, productName, useWineDesktop, type WineDesktop, type WineProgram, type WindowReport } from './support/wine';

let desktop: WineDesktop;

async function closed(overlay: WineProgram, window: WindowReport): Promise<void> {
  await desktop.inspector('close', window.hwnd);
  expect(await overlay.exited, overlay.output()).toBe(0);
}

describeOnWindows('overlay window on Windows', () => {
  useWineDesktop((made) => (desktop = made));

  it('opens as a frameless, layered, topmost popup of 300 × 220 titled with the product name', async () => {
    const { overlay, window } = await desktop.launchShown();
    expect(window).toMatchObject({ title: productName, popup: true, caption: false, layered: true, topmost: true, minimized: false });
    expect(window.client).toEqual({ width: 300, height: 220 });
    expect(await desktop.windows('--exe', 'pnj-veltra.exe', '--title', productName)).toHaveLength(1);
    await closed(overlay, window);
  });

  it.each([
    { opacity: 0.5, alpha: 128 },
    { opacity: 0.3, alpha: 77 },
    { opacity: 0, alpha: 77 },
    { opacity: 2, alpha: 255 },
  ])('set_opacity $opacity makes the layered alpha $alpha', async ({ opacity, alpha }) => {
    const { overlay, window } = await desktop.launchShown([{ invoke: 'set_opacity', args: { opacity } }]);
    expect(overlay.lines()).toContainEqual({ resolve: 1, value: null });
    expect(window.layered).toBe(true);
    expect(window.alpha).toBe(alpha);
    await closed(overlay, window);
  });

  it('set_opacity without a number is refused and leaves the window as it was', async () => {
    const { overlay, window } = await desktop.launchShown([
      { invoke: 'set_opacity', args: { opacity: 0.5 } },
      { invoke: 'set_opacity', args: { opacity: 'half' } },
    ]);
    const refusal = await overlay.line((line) => line.reject === 2, 'the refusal');
    expect(refusal.error).toMatch(/`opacity`.*`set_opacity`/);
    expect(window.alpha).toBe(128);
    await closed(overlay, window);
  });

  it('Ctrl+Alt+P restores a minimised overlay, hides a shown one and brings it back on top', async () => {
    const { overlay } = await desktop.launchShown([{ invoke: 'minimize_window' }]);
    const minimised = await desktop.overlayWindowWhen('minimised by the page', (window) => window.minimized);

    await desktop.inspector('chord');
    await desktop.overlayWindowWhen('restored by the shortcut', (window) => window.visible && !window.minimized);
    await desktop.inspector('chord');
    await desktop.overlayWindowWhen('hidden by the shortcut', (window) => !window.visible);
    await desktop.inspector('chord');
    const back = await desktop.overlayWindowWhen('shown again by the shortcut', (window) => window.visible && !window.minimized);
    expect(back.topmost).toBe(true);
    expect(back.hwnd).toBe(minimised.hwnd);
    await closed(overlay, back);
  });

  it.each([
    { name: 'a saved place on the screen is used as it is', saved: { x: 150, y: 120, width: 320, height: 400 }, place: { x: 150, y: 120 } },
    { name: 'a corner 50 px left of the screen is still reachable and kept', saved: { x: -50, y: 100, width: 320, height: 400 }, place: { x: -50, y: 100 } },
    // The virtual screen is 1280 × 800 and has no task bar.
    { name: 'a place off every screen keeps the size and centres', saved: { x: 5000, y: 40, width: 320, height: 400 }, place: { x: 480, y: 200 } },
  ])('window.json: $name', async ({ saved, place }) => {
    mkdirSync(desktop.configFolder, { recursive: true });
    writeFileSync(join(desktop.configFolder, 'window.json'), JSON.stringify(saved));
    const { overlay, window } = await desktop.launchShown();
    expect(window.client).toEqual({ width: saved.width, height: saved.height });
    expect(Math.abs(window.rect.x - place.x), JSON.stringify(window.rect)).toBeLessThanOrEqual(2);
    expect(Math.abs(window.rect.y - place.y), JSON.stringify(window.rect)).toBeLessThanOrEqual(2);
    await closed(overlay, window);
  });
});
