// What the overlay tells when the user's stored data is in trouble: settings that could not be read
// (set aside, then reset), saves that fail, and a downloaded catalog that cannot be stored.
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import type { Simulator } from '../../tools/veltra-sim/simulator';
import { BROWSER_WORLD, putCatalogInPage } from '../../ui/views/editors/browserWorld';
import { axeViolations } from './support/axe';
import type { BrowserSession } from './support/browser';
import { failShellCommand, installFakeShell, shellCalls, type ShellSetup } from './support/fakeShell';
import { connectSimulator, openBrowser, openLauncher, SETTINGS_KEY, stagePage, type Stage } from './support/harness';
import { BLANK_PATH } from './support/server';

/** The overlay's smallest window. */
const SMALL_WINDOW = { width: 300, height: 220 };
const FORGERON = BROWSER_WORLD.npcs.find((npc) => npc.id === 103)!.names.fr;
const SETTINGS_COPY = `/home/ana/.config/net.pnjveltra.overlay/${'profils-de-chasse/'.repeat(6)}settings.damaged-20261217-055619.json`;
const WINDOW_COPY = '/home/ana/.config/net.pnjveltra.overlay/window.damaged-20261217-055619.json';
const NO_SPACE = 'No space left on device (os error 28)';

let stage: Stage;
let session: BrowserSession | null = null;
let simulator: Simulator | null = null;

beforeAll(async () => {
  stage = await stagePage();
});
afterEach(async () => {
  await session?.close();
  await simulator?.stop();
  session = null;
  simulator = null;
  stage.server.setUpstream(null);
});
afterAll(async () => {
  await stage?.close();
});

/** The overlay in a shell set up as given, opened on its launcher. */
async function openInShell(setup: Partial<ShellSetup>, viewport = SMALL_WINDOW): Promise<Page> {
  session = await openBrowser(stage, { viewport });
  await installFakeShell(session, { world: BROWSER_WORLD, settings: null, update: null, ...setup });
  await openLauncher(session.page, stage);
  // A first start stores the launcher's first frame with the settings once: the saves a test counts come after it.
  if (!setup.failing?.save_settings) {
    const page = session.page;
    await expect.poll(async () => (await shellCalls(page)).some((call) => call.command === 'save_settings' && call.args && 'first_frame' in call.args)).toBe(true);
  }
  return session.page;
}

const notice = (page: Page, id: string) => page.locator(`.notice[data-notice="${id}"]`);

/** Counts every notice with this id put on screen from now on, replacements included. */
async function countNoticesShown(page: Page, id: string): Promise<() => Promise<number>> {
  await page.evaluate((noticeId) => {
    const seen = window as unknown as { noticesShown: number };
    seen.noticesShown = 0;
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          // The notice region comes and goes with its notices, so a notice may arrive inside it.
          if (!(node instanceof Element)) continue;
          const selector = `[data-notice="${noticeId}"]`;
          seen.noticesShown += (node.matches(selector) ? 1 : 0) + node.querySelectorAll(selector).length;
        }
      }
    }).observe(document.body, { childList: true, subtree: true });
  }, id);
  return () => page.evaluate(() => (window as unknown as { noticesShown: number }).noticesShown);
}

/** Whether the whole element lies inside the window. */
async function insideWindow(page: Page, selector: string): Promise<boolean> {
  return page.locator(selector).first().evaluate((element) => {
    const box = element.getBoundingClientRect();
    return box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
  });
}

describe('settings that could not be read', () => {
  test('are told in French with the paths of the kept files, which wrap, can be selected, stay and can be dismissed', async () => {
    const page = await openInShell({ damaged: [SETTINGS_COPY, WINDOW_COPY] });
    const damaged = notice(page, 'damaged');
    await damaged.waitFor();
    expect(await damaged.locator('.notice__body').evaluate((body) => body.firstChild?.textContent)).toBe(
      'Réglages illisibles : valeurs par défaut rétablies. L’ancien fichier est gardé ici :' + SETTINGS_COPY + WINDOW_COPY,
    );
    expect(await damaged.locator('.notice__path').allTextContents()).toEqual([SETTINGS_COPY, WINDOW_COPY]);

    // The long path wraps inside the window: nothing is pushed sideways, the tiles stay where they are.
    expect(await insideWindow(page, '.notice[data-notice="damaged"]')).toBe(true);
    expect(await insideWindow(page, '.notice[data-notice="damaged"] .notice__close')).toBe(true);
    expect(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth)).toBe(true);
    expect(await insideWindow(page, '#launcher-tiles')).toBe(true);

    await damaged.locator('.notice__path').first().click({ clickCount: 3 });
    expect((await page.evaluate(() => String(getSelection()))).trim()).toBe(SETTINGS_COPY);
    expect(await axeViolations(page)).toEqual([]);

    // A copy's confirmation beside it goes after its 1800 ms, so notice timers do run meanwhile.
    await page.mouse.move(5, 5);
    await page.locator('.launcher__prompt input').fill(FORGERON);
    await page.keyboard.press('Enter');
    await notice(page, 'pnj').waitFor();
    await page.waitForTimeout(5500);
    expect(await notice(page, 'pnj').count()).toBe(0);
    expect(await damaged.count()).toBe(1);
    await damaged.locator('.notice__close').click();
    await expect.poll(() => damaged.count()).toBe(0);
  });

  test('are told in English on an English system, since the reset settings follow the system', async () => {
    const page = await openInShell({ damaged: [WINDOW_COPY], locale: 'en-GB' });
    const damaged = notice(page, 'damaged');
    await damaged.waitFor();
    expect(await damaged.locator('.notice__body').textContent()).toBe(
      `Settings unreadable: defaults restored. The old file is kept here:${WINDOW_COPY}`,
    );
    expect(await axeViolations(page)).toEqual([]);
  });

  test('are still told when a first download showed the loading screen before the launcher', async () => {
    simulator = await connectSimulator(stage);
    const page = await openInShell({ world: null, damaged: [WINDOW_COPY] });
    await notice(page, 'damaged').waitFor();
    expect(await notice(page, 'damaged').locator('.notice__path').textContent()).toBe(WINDOW_COPY);
  });

  test('nothing set aside: no such notice', async () => {
    const page = await openInShell({ settings: { language: 'fr' } });
    await page.waitForTimeout(500);
    expect(await notice(page, 'damaged').count()).toBe(0);
  });

  test('in a plain browser, settings text that is not JSON is kept in an entry of its own and that entry is told', async () => {
    const broken = '{"language":"fr","profiles":[{"id":"p1","name":"Chasse ’ é","favorites":[103,';
    session = await openBrowser(stage, { viewport: SMALL_WINDOW });
    const page = session.page;
    await page.goto(new URL(BLANK_PATH, stage.server.url).href);
    await page.evaluate(putCatalogInPage, BROWSER_WORLD);
    await page.evaluate(([key, text]) => localStorage.setItem(key, text), [SETTINGS_KEY, broken] as const);
    await openLauncher(page, stage);
    const path = notice(page, 'damaged').locator('.notice__path');
    await path.waitFor();
    const kept = await path.textContent();
    expect(kept).toMatch(/^pnj-veltra-settings\.damaged-\d{8}-\d{9}$/);
    expect(await page.evaluate((key) => localStorage.getItem(key), kept!)).toBe(broken);
    // The defaults took the settings entry's place.
    expect(JSON.parse((await page.evaluate((key) => localStorage.getItem(key), SETTINGS_KEY))!)).toMatchObject({ schemaVersion: 2 });
  });
});

describe('settings that cannot be saved', () => {
  /** A favourite toggled on a tile; returns once the shell was asked to save it. */
  async function changeAndWaitForSave(page: Page): Promise<void> {
    const saves = async () => (await shellCalls(page)).filter((call) => call.command === 'save_settings').length;
    const before = await saves();
    await page.locator('.launcher__prompt input').fill(FORGERON);
    await page.locator('#launcher-tiles .ptile__act').first().click();
    await expect.poll(saves).toBe(before + 1);
  }

  test('are told once while changes keep failing, again after a save went through and a later one failed', async () => {
    const page = await openInShell({}, { width: 360, height: 480 });
    const shown = await countNoticesShown(page, 'unsaved');
    const unsaved = notice(page, 'unsaved');
    await failShellCommand(page, 'save_settings', NO_SPACE);
    for (let change = 0; change < 3; change += 1) await changeAndWaitForSave(page);
    await unsaved.waitFor();
    expect(await unsaved.textContent()).toBe('Réglages non enregistrés : nouvel essai à la prochaine modification');
    expect(await shown()).toBe(1);
    expect(await axeViolations(page)).toEqual([]);

    // Dismissed, it stays away while the disk still refuses.
    await unsaved.locator('.notice__close').click();
    await changeAndWaitForSave(page);
    await changeAndWaitForSave(page);
    await page.waitForTimeout(300);
    expect(await shown()).toBe(1);
    expect(await unsaved.count()).toBe(0);

    await failShellCommand(page, 'save_settings', null);
    await changeAndWaitForSave(page);
    await failShellCommand(page, 'save_settings', NO_SPACE);
    await changeAndWaitForSave(page);
    await unsaved.waitFor();
    expect(await shown()).toBe(2);
  });

  test('a save that went through takes the notice away', async () => {
    const page = await openInShell({}, { width: 360, height: 480 });
    await failShellCommand(page, 'save_settings', NO_SPACE);
    await changeAndWaitForSave(page);
    await notice(page, 'unsaved').waitFor();
    await failShellCommand(page, 'save_settings', null);
    await changeAndWaitForSave(page);
    await expect.poll(() => notice(page, 'unsaved').count()).toBe(0);
  });

  test('a failed save of the repaired settings at start is told once the launcher shows', async () => {
    const page = await openInShell({ failing: { save_settings: NO_SPACE } });
    await notice(page, 'unsaved').waitFor();
    expect(await axeViolations(page)).toEqual([]);
  });
});

describe('a downloaded catalog that cannot be stored', () => {
  test('is used for the session after one download, with no download after it', async () => {
    simulator = await connectSimulator(stage);
    session = await openBrowser(stage);
    const page = session.page;
    const downloads: string[] = [];
    page.on('request', (request) => {
      const url = decodeURIComponent(request.url());
      if (url.endsWith('/api/version') || (url.includes('/api/npcs?') && url.endsWith('$skip=0'))) downloads.push(url);
    });
    await installFakeShell(session, { world: null, settings: null, update: null, failing: { save_catalog: NO_SPACE } });
    await openLauncher(page, stage);
    await page.locator('.launcher__prompt input').fill('a');
    await expect.poll(() => page.locator('#launcher-tiles [role="option"]').count()).toBeGreaterThan(0);
    // Long enough for a refresh or a retry to have started, were there one.
    await page.waitForTimeout(3000);
    const commands = (await shellCalls(page)).map((call) => call.command);
    expect(commands.filter((command) => command === 'save_catalog')).toHaveLength(1);
    expect(commands.filter((command) => command === 'load_catalog')).toHaveLength(1);
    expect(downloads.map((url) => new URL(url).pathname).sort()).toEqual(['/api/npcs', '/api/version']);
  });
});
