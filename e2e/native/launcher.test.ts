// The real overlay with its own page against the simulator: typing a name and pressing Enter
// puts the exact travel command line on the X clipboard.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { validateCatalog } from '../../ui/gamedata/catalog';
import { buildIndex } from '../../ui/gamedata/catalogIndex';
import { readFirstFrame } from '../../ui/gamedata/firstFrame';
import { defaultSettings, repairSettings } from '../../ui/settings/document';
import { effectiveLanguage } from '../../ui/settings/language';
import { npcIdsNamedBy } from '../../ui/settings/reads';
import { buildItems, copyText, searchItems } from '../../ui/travel';
import { startSimulator, type Simulator } from '../../tools/veltra-sim/simulator';
import { apiPort, appIdentifier, clipboard, eventually, geometry, launch, property, startDesktop, windowOf, type Desktop, type Overlay } from './support/desktop';

let desktop: Desktop;
let simulator: Simulator;
let overlay: Overlay;

beforeAll(async () => {
  simulator = await startSimulator({ args: ['--port', String(apiPort)] });
  desktop = await startDesktop();
});
afterAll(async () => {
  overlay?.process.kill();
  await overlay?.exited;
  await desktop?.stop();
  await simulator?.stop();
});

it('typing an NPC name and pressing Enter copies its travel command', async () => {
  overlay = launch(desktop);
  const window = await windowOf(desktop);
  const catalogFile = join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'catalog.json');
  const settingsFile = join(desktop.env.XDG_CONFIG_HOME!, appIdentifier, 'settings.json');
  await eventually(async () => existsSync(catalogFile) && existsSync(settingsFile), 90_000, 'the first download to be stored');

  // What the page itself would copy, computed from the stored documents with the page's own logic.
  const catalog = validateCatalog(JSON.parse(readFileSync(catalogFile, 'utf8')));
  expect(catalog).not.toBeNull();
  const settings = repairSettings(JSON.parse(readFileSync(settingsFile, 'utf8')), 'fr');
  const language = effectiveLanguage(settings, 'fr');
  const items = buildItems(buildIndex(catalog!), settings, language).items;
  const target = items.find(
    (item) => item.kind === 'npc' && item.positions.length > 0 && /^[A-Za-z ]{6,}$/.test(item.name) && searchItems(items, item.name, language)[0] === item,
  );
  expect(target, 'an NPC with a plain name and a position').toBeDefined();
  const expected = copyText(target!, 'go', settings);
  expect(expected).toMatch(/\/travel -?\d+,-?\d+$/);

  // Beside the catalog, the launcher's first frame for the next start: made for the stored settings,
  // from the stored catalog.
  const firstFrameFile = join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'first-frame.json');
  await eventually(async () => existsSync(firstFrameFile), 30_000, 'the first frame to be stored');
  const firstFrame = readFirstFrame(JSON.parse(readFileSync(firstFrameFile, 'utf8')), npcIdsNamedBy(settings));
  expect(firstFrame?.catalog).toMatchObject({ version: catalog!.version, zaaps: catalog!.zaaps, subAreas: catalog!.subAreas });

  await desktop.x('xdotool', 'windowactivate', '--sync', window).catch(() => undefined);
  await eventually(async () => {
    // Keys sent with --window are ignored by GTK; the field must really be cleared before a retry.
    await desktop.x('xdotool', 'key', 'ctrl+a', 'BackSpace');
    await desktop.x('xdotool', 'type', '--delay', '40', target!.name);
    await new Promise((r) => setTimeout(r, 500));
    await desktop.x('xdotool', 'key', 'Return');
    return (await clipboard(desktop).catch(() => '')) === expected;
  }, 60_000, `the clipboard to hold ${expected}`);
}, 240_000);

it('applies the stored opacity to the whole window at start', async () => {
  overlay.process.kill();
  await overlay.exited;
  const settingsFile = join(desktop.env.XDG_CONFIG_HOME!, appIdentifier, 'settings.json');
  writeFileSync(settingsFile, JSON.stringify({ ...defaultSettings('fr'), opacity: 0.5 }));
  overlay = launch(desktop);
  const window = await windowOf(desktop);
  // 0.5 is alpha 128, written as 128 × 0x01010101.
  await eventually(async () => /= 2155905152\b/.test(await property(desktop, window, '_NET_WM_WINDOW_OPACITY')), 30_000, 'the stored opacity');
});

it('moving the opacity slider in the settings sheet to its lowest value changes the window opacity and stores it', async () => {
  const window = await windowOf(desktop);
  // The default 300 × 220 layout: the settings button in the header, the opacity slider in the look section.
  await desktop.x('xdotool', 'mousemove', '--window', window, '233', '13', 'click', '1');
  await new Promise((r) => setTimeout(r, 1500));
  // The slider runs from 30 % at x 70 to 100 % at x 250; its thumb stands at the stored 50 %.
  // Pressed there it takes the focus, and Home moves it to its lowest value.
  await desktop.x('xdotool', 'mousemove', '--window', window, '121', '170', 'click', '1');
  await desktop.x('xdotool', 'key', 'Home');
  // 0.3 is alpha 77, written as 77 × 0x01010101.
  await eventually(async () => /= 1296911693\b/.test(await property(desktop, window, '_NET_WM_WINDOW_OPACITY')), 15_000, 'the lowest opacity');
  const settingsFile = join(desktop.env.XDG_CONFIG_HOME!, appIdentifier, 'settings.json');
  await eventually(async () => JSON.parse(readFileSync(settingsFile, 'utf8')).opacity === 0.3, 15_000, 'the opacity to be saved');
});

it('shows its window even while its page is still loading a picture that does not come', async () => {
  overlay.process.kill();
  await overlay.exited;
  // The window waits for its page's load before it is first shown; a sub-resource that never
  // arrives holds that load, and must not keep the overlay hidden. The picture is of an NPC no
  // earlier test showed, so no cached portrait answers it at once.
  await simulator.setFaults({ rules: [{ kind: 'hang', ms: 20_000 }] });
  const probe = join(desktop.home, 'held-load-probe.js');
  writeFileSync(
    probe,
    `window.heldPicture = Object.assign(new Image(), { src: 'portrait://localhost/987654321' });
addEventListener('load', () => console.log('pnj-probe page-loaded'));`,
  );
  try {
    overlay = launch(desktop, 'pnj-veltra', { PNJ_WEBVIEW_CONSOLE: '1', PNJ_WEBVIEW_PROBE: probe });
    const window = await windowOf(desktop);
    await eventually(async () => (await geometry(desktop, window)).mapped, 10_000, 'the window to show');
    expect(overlay.output()).not.toContain('pnj-probe page-loaded');
  } finally {
    await simulator.setFaults({});
  }
});

/**
 * A fresh overlay whose page tells what the search field holds after each change and where the
 * focus goes, shown and given the keyboard; answers its window.
 */
async function launchWithFocusProbe(): Promise<string> {
  overlay?.process.kill();
  await overlay?.exited;
  const probe = join(desktop.home, 'focus-probe.js');
  writeFileSync(
    probe,
    `addEventListener('input', (event) => console.log('pnj-probe field=' + event.target.value + ';'), true);
addEventListener('focusin', (event) => console.log('pnj-probe focus=' + (event.target.getAttribute('aria-label') || event.target.tagName)), true);`,
  );
  overlay = launch(desktop, 'pnj-veltra', { PNJ_WEBVIEW_CONSOLE: '1', PNJ_WEBVIEW_PROBE: probe });
  const window = await windowOf(desktop);
  await eventually(async () => (await geometry(desktop, window)).mapped, 10_000, 'the window to show');
  await desktop.x('xdotool', 'windowactivate', '--sync', window).catch(() => undefined);
  await eventually(async () => overlay.output().includes('pnj-probe focus=Rechercher'), 90_000, 'the search field to take the focus');
  return window;
}

/** The focus moves the probe told of, in order. */
const focusMoves = () => [...overlay.output().matchAll(/pnj-probe focus=(.*)/g)].map((match) => match[1]);

it('what is typed after the window is shown again, by its shortcut or by a second launch, goes to the search field', async () => {
  const window = await launchWithFocusProbe();
  const shown = async (mapped: boolean, what: string) => eventually(async () => (await geometry(desktop, window)).mapped === mapped, 10_000, what);
  // Keys sent while the window manager has not yet given the shown window the keyboard go to no
  // window: the text is typed again (after Escape, which empties the field) until it is whole.
  const typed = async (text: string, what: string) =>
    eventually(async () => {
      await desktop.x('xdotool', 'type', '--delay', '60', text);
      await new Promise((settle) => setTimeout(settle, 500));
      if (overlay.output().includes(`pnj-probe field=${text};`)) return true;
      await desktop.x('xdotool', 'key', 'Escape');
      return false;
    }, 20_000, what);

  // The focus on a header button, away from the field, before each hiding.
  await desktop.x('xdotool', 'key', 'Tab');
  await eventually(async () => /pnj-probe focus=Profil /.test(overlay.output()), 10_000, 'Tab to reach the profile button');
  await desktop.x('xdotool', 'key', 'ctrl+alt+p');
  await shown(false, 'the shortcut to hide the window');
  await desktop.x('xdotool', 'key', 'ctrl+alt+p');
  await shown(true, 'the shortcut to show the window again');
  await typed('abc', '"abc" typed after the shortcut to reach the search field');

  await desktop.x('xdotool', 'key', 'Escape');
  await desktop.x('xdotool', 'key', 'Tab');
  await desktop.x('xdotool', 'key', 'ctrl+alt+p');
  await shown(false, 'the shortcut to hide the window again');
  expect(await launch(desktop).exited).toBe(0);
  await shown(true, 'a second launch to show the window');
  await typed('def', '"def" typed after a second launch to reach the search field');
}, 180_000);

it('Tab goes round the window’s controls, from the search field back to it, never resting on the page', async () => {
  await launchWithFocusProbe();
  const before = focusMoves().length;
  // The field, then the profile, settings, minimise and close buttons: two rounds.
  for (let i = 0; i < 10; i++) await desktop.x('xdotool', 'key', 'Tab');
  await eventually(async () => focusMoves().length >= before + 10, 10_000, 'ten Tabs to move the focus ten times');
  const moves = focusMoves().slice(before);
  expect(moves.slice(5, 10)).toEqual(moves.slice(0, 5));
  expect(moves[4]).toMatch(/^Rechercher/);
}, 180_000);

