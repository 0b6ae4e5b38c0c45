// Where the Windows executable keeps the user's files, driven by the scripted fake page: settings
// and window.json in the roaming application data, the catalog in the local one, a damaged
// settings.json set aside, and a log-off that keeps a pending change and the geometry.
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { appIdentifier, describeOnWindows, eventually, useWineDesktop, type WineDesktop, type WindowReport } from './support/wine';

let desktop: WineDesktop;

// Members in alphabetical order: the fake page hands its arguments on with their members sorted.
const settings = { language: 'fr', note: 'Île de Moon — « zaap » 🐉', opacity: 0.8, version: 2 };
const catalog = { format: 1, npcs: [{ id: 1, name: { fr: 'Érik' } }] };
const firstFrame = { format: 1, npcIds: [1] };

/** Moves the window as a user's drag would, and gives the geometry window.json should then hold. */
async function moved(window: WindowReport): Promise<{ x: number; y: number; width: number; height: number }> {
  await desktop.inspector('move', window.hwnd, '210', '130', '330', '410');
  const now = await eventually(async () => {
    const shown = await desktop.overlayWindow();
    return shown.rect.x === 210 && shown.rect.y === 130 ? shown : undefined;
  }, 10_000, 'the window to move');
  return { x: now.rect.x, y: now.rect.y, width: now.client.width, height: now.client.height };
}

const read = (folder: string, name: string) => readFileSync(join(folder, name), 'utf8');

describeOnWindows('storage on Windows', () => {
  useWineDesktop((made) => (desktop = made));

  it('keeps settings and window.json in the roaming app data and the catalog and first frame in the local one, in their formats', async () => {
    const { overlay, window } = await desktop.launchShown([
      { invoke: 'save_catalog', args: { catalog } },
      { invoke: 'save_settings', args: { settings, first_frame: firstFrame } },
    ]);
    expect(overlay.lines().filter((line) => 'reject' in line)).toEqual([]);
    const geometry = await moved(window);
    await desktop.inspector('close', window.hwnd);
    expect(await overlay.exited, overlay.output()).toBe(0);

    expect(desktop.configFolder).toBe(join(desktop.roamingAppData, appIdentifier));
    expect(desktop.cacheFolder).toBe(join(desktop.localAppData, appIdentifier));
    expect(read(desktop.configFolder, 'settings.json')).toBe(JSON.stringify(settings, null, 2));
    expect(read(desktop.cacheFolder, 'catalog.json')).toBe(JSON.stringify(catalog));
    expect(read(desktop.cacheFolder, 'first-frame.json')).toBe(JSON.stringify(firstFrame));
    expect(JSON.parse(read(desktop.configFolder, 'window.json'))).toEqual(geometry);
    expect(read(desktop.configFolder, 'window.json')).toBe(JSON.stringify(geometry, null, 2));
    // Nothing half-written stays behind, and nothing lands in the other folder.
    expect(readdirSync(desktop.configFolder).sort()).toEqual(['settings.json', 'window.json']);
    expect(readdirSync(desktop.cacheFolder).filter((name) => name.endsWith('.json') || name.endsWith('.tmp')).sort()).toEqual(['catalog.json', 'first-frame.json']);

    const again = desktop.launch({ page: [{ invoke: 'load_settings' }, { invoke: 'load_catalog' }, { invoke: 'close_window' }] });
    expect(await again.exited, again.output()).toBe(0);
    expect(again.lines()).toContainEqual({ resolve: 1, value: { settings, damaged: [], first_frame: firstFrame } });
    expect(again.lines()).toContainEqual({ resolve: 2, value: catalog });
  });

  it('sets a damaged settings.json aside under its own name and reads it as nothing stored', async () => {
    mkdirSync(desktop.configFolder, { recursive: true });
    const damaged = '{"profiles": [tru';
    writeFileSync(join(desktop.configFolder, 'settings.json'), damaged);

    const overlay = desktop.launch({ page: [{ invoke: 'load_settings' }, { invoke: 'load_settings' }, { invoke: 'close_window' }] });
    expect(await overlay.exited, overlay.output()).toBe(0);
    const kept = readdirSync(desktop.configFolder).filter((name) => /^settings\.damaged-\d{8}-\d{6}\.json$/.test(name));
    expect(kept).toHaveLength(1);
    expect(read(desktop.configFolder, kept[0])).toBe(damaged);
    expect(existsSync(join(desktop.configFolder, 'settings.json'))).toBe(false);

    const [first, second] = [1, 2].map((id) => overlay.lines().find((line) => line.resolve === id)?.value as { settings: unknown; damaged: string[] });
    expect(first.settings).toBeNull();
    // The page is told where the copy is, as Windows names it, once.
    expect(first.damaged).toHaveLength(1);
    expect(first.damaged[0]).toMatch(new RegExp(`^C:\\\\users\\\\[^\\\\]+\\\\AppData\\\\Roaming\\\\${appIdentifier.replaceAll('.', '\\.')}\\\\${kept[0].replaceAll('.', '\\.')}$`, 'i'));
    expect(second).toEqual({ settings: null, damaged: [], first_frame: null });
  });

  describe('log-off', () => {
    const pending = { ...settings, opacity: 0.4 };

    it.each([
      { name: 'the page answers the close with its pending save', page: [{ invoke: 'save_settings', args: { settings } }, { invoke: 'save_settings', args: { settings: pending }, on_close: true }], stored: pending },
      { name: 'the page never answers the close', page: [{ invoke: 'save_settings', args: { settings } }, { answer_close: false }], stored: settings },
    ])('writes what must be kept before the system may end the process: $name', async ({ page, stored }) => {
      const { overlay, window } = await desktop.launchShown(page);
      const geometry = await moved(window);

      // The system asks, then ends the session, and ends the process as soon as the window answers.
      await desktop.inspector('end-session', window.hwnd, '--terminate');
      await overlay.exited;

      expect(overlay.lines()).toContainEqual({ close: true });
      expect(JSON.parse(read(desktop.configFolder, 'settings.json'))).toEqual(stored);
      expect(JSON.parse(read(desktop.configFolder, 'window.json'))).toEqual(geometry);
    });
  });
});
