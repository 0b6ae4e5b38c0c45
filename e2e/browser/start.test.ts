// A start with a stored catalog shows the launcher from a first, partial index and builds the
// rest behind it: a search typed the moment the launcher shows must still find every NPC.
import { execFileSync } from 'node:child_process';
import { describe, expect, test } from 'vitest';
import type { Catalog } from '../../ui/gamedata/catalog';
import { fontStacks } from '../../ui/theme/fonts';
import { overlayForFile, storeSettings } from './support/harness';
import { BLANK_PATH } from './support/server';

const NPC_COUNT = 30_000;
const LAST_ID = NPC_COUNT;

function names(text: string) {
  return { fr: text, en: text, de: text, es: text, pt: text };
}

/** Enough NPCs that indexing them takes many slices; the last one has a name of its own. */
function largeWorld(): Catalog {
  return {
    format: 1,
    version: 'large-world',
    fetchedAt: '2026-03-01T18:04:09.512Z',
    npcs: Array.from({ length: NPC_COUNT }, (_, i) => ({
      id: i + 1,
      names: names(i + 1 === LAST_ID ? 'Zéphyrine la dernière' : `Habitant ${i + 1}`),
      positions: [{ x: i % 50, y: -(i % 40), mapId: 100_000 + i, worldMap: 1, subAreaId: 1 }],
    })),
    zaaps: [{ x: 5, y: -18, mapId: 501, worldMap: 1, subAreaId: 1 }],
    subAreas: [{ id: 1, areaId: 10, zaapMapId: 501, name: names('Port') }],
    areas: [{ id: 10, name: names('Astrub') }],
  };
}

const overlay = overlayForFile({ world: largeWorld() });
const page = () => overlay().session.page;

interface FirstFrame {
  whole: boolean;
  favourites: (string | null)[];
  sheetCode: boolean;
  oneFrameLater?: { names: (string | null)[]; noMatchHint: boolean };
}

describe('the whole index after the first', () => {
  test('keeps the tiles of the first frame: a press that lands on one as the rest arrives is not lost', async () => {
    await storeSettings(page(), overlay().stage, { profiles: [{ id: 'p1', name: 'Un', favorites: [LAST_ID, 2] }], profile: 'p1' });
    // First in this file: the init scripts of later tests, which type at once, are not there yet.
    await page().addInitScript(() => {
      const seen = window as unknown as { firstTiles?: Element[] };
      new MutationObserver(() => {
        const tiles = [...document.querySelectorAll('#launcher-tiles [role="option"]')];
        if (!seen.firstTiles && tiles.length > 0) seen.firstTiles = tiles;
      }).observe(document, { childList: true, subtree: true });
    });
    await page().goto(overlay().stage.server.url);
    const wholeShown = () => page().evaluate(() => performance.getEntriesByName('pnj:whole-index-shown').length > 0);
    await expect.poll(wholeShown, { timeout: 45_000 }).toBe(true);
    // The frame that draws the whole index's items.
    await page().evaluate(() => new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn, 0))));
    const firstTiles = await page().evaluate(() => {
      const seen = window as unknown as { firstTiles?: Element[] };
      return seen.firstTiles?.map((tile) => [tile.querySelector('.ptile__name')?.textContent, tile.isConnected]);
    });
    expect(firstTiles).toEqual([
      ['Zéphyrine la dernière', true],
      ['Habitant 2', true],
    ]);
    // Found by a search, from the whole index's own items, a favourite still shows as one.
    await page().locator('.launcher input').fill('zephyrine');
    const star = page().locator('#launcher-tiles .ptile__act[aria-pressed]').first();
    await expect.poll(() => star.getAttribute('aria-pressed')).toBe('true');
  });
});

/** What the launcher's first frame of a start from the stored first frame shows, and one frame later. */
interface FirstFrameStart {
  catalogRead: boolean;
  fromFirstFrame: boolean;
  favourites: (string | null)[];
  oneFrameLater?: (string | null)[];
}

describe('a start from the first frame stored beside the catalog', () => {
  test('draws the favourites before the catalog is read, and a search typed at once still finds every NPC', async () => {
    // A page of its own: the other tests' init scripts, which type at once, are not on it. The
    // file's page is parked on a blank page, so no second overlay stores its settings meanwhile.
    await overlay().session.page.goto(new URL(BLANK_PATH, overlay().stage.server.url).href);
    const page = await overlay().session.context.newPage();
    try {
      await storeSettings(page, overlay().stage, { profiles: [{ id: 'p1', name: 'Un', favorites: [LAST_ID, 2] }], profile: 'p1' });
      await page.evaluate(() => localStorage.removeItem('pnj-veltra-first-frame'));
      await page.goto(overlay().stage.server.url);
      // The first start reads the catalog, and stores the first frame with the settings once it can.
      const firstFrameStored = async () => JSON.parse((await page.evaluate(() => localStorage.getItem('pnj-veltra-first-frame'))) ?? 'null');
      await expect.poll(firstFrameStored, { timeout: 45_000 }).toMatchObject({ npcIds: [2, LAST_ID], catalog: { version: 'large-world' } });
      expect((await firstFrameStored()).catalog.npcs.map((npc: { id: number }) => npc.id)).toEqual([2, LAST_ID]);

      await page.addInitScript(() => {
        const seen = window as unknown as { firstFrame?: FirstFrameStart };
        const tileNames = () => [...document.querySelectorAll('#launcher-tiles [role="option"] .ptile__name')].map((name) => name.textContent);
        new MutationObserver(() => {
          const input = document.querySelector<HTMLInputElement>('.launcher input');
          if (!input || seen.firstFrame) return;
          const firstFrame: FirstFrameStart = {
            catalogRead: performance.getEntriesByName('pnj:stored-catalog-checked').length > 0 || performance.getEntriesByName('pnj:index-built').length > 0,
            fromFirstFrame: performance.getEntriesByName('pnj:first-frame-indexed').length > 0,
            favourites: tileNames(),
          };
          seen.firstFrame = firstFrame;
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, 'habitant 29999');
          input.dispatchEvent(new Event('input', { bubbles: true }));
          requestAnimationFrame(() => (firstFrame.oneFrameLater = tileNames()));
        }).observe(document, { childList: true, subtree: true });
      });
      await page.reload();
      const firstFrame = () => page.evaluate(() => (window as unknown as { firstFrame?: Record<string, unknown> }).firstFrame);
      await expect.poll(async () => (await firstFrame())?.oneFrameLater !== undefined, { timeout: 45_000 }).toBe(true);
      expect(await firstFrame()).toMatchObject({ catalogRead: false, fromFirstFrame: true, favourites: ['Zéphyrine la dernière', 'Habitant 2'] });
      // The search waits for the whole index: never a result from the first frame's two NPCs alone.
      const names = page.locator('#launcher-tiles [role="option"] .ptile__name');
      await expect.poll(() => names.allTextContents(), { timeout: 45_000 }).toEqual(['Habitant 29999']);
    } finally {
      await page.close();
    }
  });
});

describe('a start from the stored catalog', () => {
  test('shows the favourites before every NPC is indexed, and a search typed at once waits for the rest', async () => {
    await storeSettings(page(), overlay().stage, { profiles: [{ id: 'p1', name: 'Un', favorites: [LAST_ID, 2] }], profile: 'p1' });
    // Without the first frame an earlier start stored, this start reads the catalog first.
    await page().evaluate(() => localStorage.removeItem('pnj-veltra-first-frame'));
    // Read and typed in the page the moment the launcher is put in it, before any frame: how long the
    // test's own polling takes must not decide what it sees.
    await page().addInitScript(() => {
      const seen = window as unknown as { sawLoadingScreen?: boolean; firstFrame?: FirstFrame };
      const tileNames = () => [...document.querySelectorAll('#launcher-tiles [role="option"] .ptile__name')].map((name) => name.textContent);
      new MutationObserver(() => {
        // Whether a loading screen is ever put in the page, however briefly, before the launcher.
        if (document.querySelector('.boot')) seen.sawLoadingScreen = true;
        const input = document.querySelector<HTMLInputElement>('.launcher input');
        if (!input || seen.firstFrame) return;
        const firstFrame: FirstFrame = {
          whole: performance.getEntriesByName('pnj:index-built').length > 0,
          favourites: tileNames(),
          // The settings sheet's code is fetched and run after the launcher shows, not on its way.
          sheetCode: performance.getEntriesByType('resource').some((entry) => entry.name.includes('SettingsSheet')),
        };
        seen.firstFrame = firstFrame;
        // Typed in the launcher's first frame: one frame later the results must be the right ones,
        // found among NPCs that the first index does not hold.
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, 'habitant 29999');
        input.dispatchEvent(new Event('input', { bubbles: true }));
        requestAnimationFrame(() => {
          firstFrame.oneFrameLater = { names: tileNames(), noMatchHint: document.querySelector('.launcher__hint') !== null };
        });
      }).observe(document, { childList: true, subtree: true });
    });
    await page().goto(overlay().stage.server.url);
    const firstFrame = () => page().evaluate(() => (window as unknown as { firstFrame?: FirstFrame }).firstFrame);
    await expect.poll(async () => (await firstFrame())?.oneFrameLater !== undefined, { timeout: 45_000 }).toBe(true);
    // Were the whole index already built, this test would not show what it is about.
    expect(await firstFrame()).toEqual({
      whole: false,
      favourites: ['Zéphyrine la dernière', 'Habitant 2'],
      sheetCode: false,
      oneFrameLater: { names: ['Habitant 29999'], noMatchHint: false },
    });
    expect(await page().evaluate(() => (window as unknown as { sawLoadingScreen?: boolean }).sawLoadingScreen === true)).toBe(false);

    const field = page().locator('.launcher input');
    await field.fill('zephyrine');
    const names = page().locator('#launcher-tiles [role="option"] .ptile__name');
    await expect.poll(() => names.allTextContents()).toEqual(['Zéphyrine la dernière']);
    // ... and fetched before anyone opens the sheet.
    const sheetFetched = () => page().evaluate(() => performance.getEntriesByType('resource').some((entry) => entry.name.includes('SettingsSheet')));
    await expect.poll(sheetFetched, { timeout: 10_000 }).toBe(true);
  });
});

describe('the settings sheet before its code is there', () => {
  test('opened as soon as the launcher shows, it opens once its code arrives, closes back to the launcher, and opens again', async () => {
    // The sheet's code arrives late, so the sheet is opened and closed before anything preloaded it.
    let release: () => void = () => undefined;
    const held = new Promise<void>((done) => (release = done));
    await page().route(/SettingsSheet-[^/]*\.js$/, async (route) => {
      await held;
      await route.continue();
    });
    try {
      await page().goto(overlay().stage.server.url);
      await page().locator('.launcher input').waitFor({ timeout: 45_000 });
      const settings = page().getByRole('button', { name: 'Réglages', exact: true });
      const sheet = page().locator('.psheet');
      await settings.click();
      await page().waitForTimeout(1_500);
      // Meanwhile the launcher stays as it was, and still answers.
      expect(await sheet.count()).toBe(0);
      await page().locator('.launcher input').fill('habitant 7');
      await expect.poll(() => page().locator('#launcher-tiles [role="option"] .ptile__name').first().textContent()).toBe('Habitant 7');
      release();
      await sheet.waitFor();
      await sheet.getByRole('button', { name: 'Fermer les réglages' }).click();
      await sheet.waitFor({ state: 'detached' });
      // Nothing beneath stays out of reach, and the search field has the focus again.
      expect(await page().evaluate(() => document.querySelectorAll('[inert]').length)).toBe(0);
      await expect.poll(() => page().evaluate(() => document.activeElement === document.querySelector('.launcher input'))).toBe(true);
      await settings.click();
      await sheet.waitFor();
    } finally {
      release();
      await page().unroute(/SettingsSheet-[^/]*\.js$/);
    }
  });
});

describe('the font stacks', () => {
  // What fontconfig, which the browser draws through, says is installed. system-ui is no family of
  // fontconfig's: this browser draws it in the desktop's default font, which is always there.
  const installed = (family: string) =>
    family === 'system-ui' || execFileSync('fc-list', [`:family=${family}`, 'family'], { encoding: 'utf8' }).trim() !== '';

  test('name, in their order, only the families this system has', async () => {
    await page().goto(overlay().stage.server.url);
    await page().locator('.launcher input').waitFor({ timeout: 45_000 });
    const shown = await page().evaluate(() => {
      const style = getComputedStyle(document.querySelector('.overlay')!);
      return Object.fromEntries(['--font-body', '--font-heading', '--font-code'].map((name) => [name, style.getPropertyValue(name).trim()]));
    });
    expect(shown).toEqual(fontStacks(installed));
  });
});
