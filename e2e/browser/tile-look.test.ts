import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Locator } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { FaultRule } from '../../tools/veltra-sim/simulator';
import { axeViolations } from './support/axe';
import { repoRoot } from './support/page';
import { openLauncher, overlayForFile, storeSettings } from './support/harness';
import { BLANK_PATH } from './support/server';

// Tiles as the simulator's own data set shows them: its names repeat (sixteen NPCs are called
// "Ermite"), some NPCs have no position, and its portrait cache can be slowed down or broken.

const overlay = overlayForFile();
const page = () => overlay().session.page;
const field = () => page().locator('.launcher input');
const tiles = () => page().locator('#launcher-tiles [role="option"]');
const SMALL = { width: 300, height: 220 };
const PORTRAITS = '/cached_renderer/';

/** A fresh overlay in this language and window size, with these favourites and portraits answered this way. */
async function start(options: { language?: 'fr' | 'de'; favorites?: number[]; viewport?: { width: number; height: number }; portraits?: FaultRule[] }) {
  const { stage, simulator } = overlay();
  await simulator.setFaults({ rules: options.portraits ?? [] });
  await page().setViewportSize(options.viewport ?? SMALL);
  await page().goto(new URL(BLANK_PATH, stage.server.url).href);
  await storeSettings(page(), stage, {
    language: options.language ?? 'fr',
    profiles: [{ id: 'p1', name: 'Principal', favorites: options.favorites ?? [] }],
    profile: 'p1',
  });
  await openLauncher(page(), stage);
}

async function search(text: string): Promise<void> {
  await field().fill(text);
  await tiles().first().waitFor();
  // The grid draws the tiles it shows at once and the rest a batch a frame, busy until the whole
  // list is there.
  await page().locator('#launcher-tiles:not([aria-busy])').waitFor();
}

async function screenshot(name: string): Promise<void> {
  const folder = resolve(repoRoot, 'build', 'screenshots');
  await mkdir(folder, { recursive: true });
  await page().screenshot({ path: resolve(folder, `${name}.png`) });
}

/** The accessible names of the tiles, in order, as the browser gives them to assistive technology. */
async function optionNames(): Promise<string[]> {
  const tree = await page().locator('#launcher-tiles').ariaSnapshot();
  return [...tree.matchAll(/^\s*- option "((?:[^"\\]|\\.)*)"/gm)].map((match) => JSON.parse(`"${match[1]}"`) as string);
}

/** What the eye reads on a tile: the texts of the elements it paints bigger than a pixel, in order. */
const shownText = (tile: Locator) =>
  tile.evaluate((element) => {
    const texts: string[] = [];
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const parent = node.parentElement!;
      const box = parent.getBoundingClientRect();
      if (parent.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true }) && box.width > 1 && box.height > 1) texts.push(node.textContent ?? '');
    }
    return texts.join('\n');
  });

describe('tiles of the same name', () => {
  test.each([
    ['fr', 'ermite', 'Ermite'],
    ['de', 'einsiedler', 'Einsiedler'],
  ] as const)('each shows what tells it apart, and says where it is (%s)', async (language, query, hermit) => {
    await start({ language });
    await search(query);
    // Portraits arrive or fail while we look: the tile shows what tells it apart in either form.
    await expect.poll(() => page().locator('#launcher-tiles img.portrait--loading').count(), { timeout: 30_000 }).toBe(0);
    const names = await tiles().locator('.ptile__name').allTextContents();
    const hermits = names.flatMap((name, i) => (name === hermit ? [i] : []));
    expect(hermits.length).toBeGreaterThan(4);
    const seen = await Promise.all(hermits.map((i) => shownText(tiles().nth(i))));
    const allLabels = await optionNames();
    const labels = hermits.map((i) => allLabels[i]);
    // Where they stand: the place detail in the interface's language, then the coordinates.
    // (The browser puts a blank between the name's box and the words after it.)
    for (const label of labels) expect(label).toMatch(new RegExp(`^${hermit}( ?, [^,[]+)? \\[-?\\d+,-?\\d+\\]$|^${hermit}$`));
    const placed = labels.filter((label) => label !== hermit);
    expect(placed.length).toBeGreaterThan(4);
    // Tiles in different places never look the same.
    const looks = new Map<string, Set<string | null>>();
    seen.forEach((text, i) => looks.set(text, (looks.get(text) ?? new Set()).add(labels[i])));
    for (const [text, places] of looks) expect([text, places.size]).toEqual([text, 1]);
    expect(await axeViolations(page())).toEqual([]);
    await screenshot(`tiles-same-name-${language}`);
  });

  test('the search field is a combobox whose active descendant follows the selected tile', async () => {
    await start({});
    await search('ermite');
    expect(await page().getByRole('combobox', { name: 'Rechercher un PNJ, une zone ou des coordonnées' }).count()).toBe(1);
    await expect.poll(() => field().getAttribute('aria-expanded')).toBe('true');
    expect(await field().getAttribute('aria-controls')).toBe('launcher-tiles');
    for (const key of ['ArrowRight', 'ArrowDown', 'ArrowLeft']) {
      await field().press(key);
      const selected = page().locator('#launcher-tiles .ptile.is-selected');
      const id = await selected.getAttribute('id');
      expect(await field().getAttribute('aria-activedescendant')).toBe(id);
      // What assistive technology hears of it carries its place.
      const index = await tiles().evaluateAll((options, chosen) => options.findIndex((option) => option.id === chosen), id);
      expect((await optionNames())[index]).toMatch(/^Ermite ?, .+ \[-?\d+,-?\d+\]$/);
    }
    expect(await axeViolations(page())).toEqual([]);
    // With nothing to show, nothing is expanded.
    await field().fill('zzzzqqq');
    await page().locator('.launcher__hint').waitFor();
    expect(await field().getAttribute('aria-expanded')).toBe('false');
    expect(await field().getAttribute('aria-activedescendant')).toBeNull();
    expect(await axeViolations(page())).toEqual([]);
  });

  test('a name too long for one line takes two before it is cut', async () => {
    await start({});
    await search('agathe d’hautecombe');
    const name = tiles().first().locator('.ptile__name');
    expect(await name.textContent()).toBe('Agathe d’Hautecombe');
    const shown = await name.evaluate((element) => {
      const style = getComputedStyle(element);
      const padding = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
      return { lines: Math.round((element.clientHeight - padding) / parseFloat(style.lineHeight)), cut: element.scrollHeight > element.clientHeight };
    });
    expect(shown).toEqual({ lines: 2, cut: true });
  });
});

/**
 * Watches every tile of the grid on every frame until `stop`, and gives what went wrong: a tile with
 * no face to show (a blank square), an image shown before it was decoded or after it failed (the
 * engine's broken-image mark), coordinates that came after the tile was first seen, or a name that moved.
 */
async function watchTiles(): Promise<{ stop(): Promise<string[]> }> {
  await page().evaluate(() => {
    const faults = new Set<string>();
    const names = new Map<string, string>();
    const coordinates = new Map<string, boolean>();
    const shown = (element: Element) => {
      const style = getComputedStyle(element);
      const box = element.getBoundingClientRect();
      return style.display !== 'none' && style.visibility !== 'hidden' && Number(style.opacity) > 0 && box.width > 1 && box.height > 1;
    };
    const look = () => {
      for (const tile of document.querySelectorAll<HTMLElement>('#launcher-tiles .ptile')) {
        const label = tile.id;
        const images = [...tile.querySelectorAll('img')].filter(shown) as HTMLImageElement[];
        for (const image of images) if (!image.complete || image.naturalWidth === 0) faults.add(`undecoded image on ${label}`);
        const faces = [...tile.querySelectorAll('.portrait')].filter(shown);
        if (faces.length === 0) faults.add(`no face on ${label}`);
        const name = tile.querySelector('.ptile__name')!.getBoundingClientRect();
        const where = `${Math.round(name.left)},${Math.round(name.bottom)},${Math.round(name.width)}`;
        if ((names.get(label) ?? where) !== where) faults.add(`name of ${label} moved`);
        names.set(label, where);
        const coords = tile.querySelector('.ptile__coords');
        const coordsShown = coords !== null && shown(coords);
        if (coordinates.get(label) === false && coordsShown) faults.add(`coordinates of ${label} came late`);
        coordinates.set(label, coordsShown);
      }
      (window as unknown as { tileWatch: number }).tileWatch = requestAnimationFrame(look);
    };
    look();
    (window as unknown as { tileFaults: Set<string> }).tileFaults = faults;
  });
  return {
    stop: () =>
      page().evaluate(() => {
        const watch = window as unknown as { tileWatch: number; tileFaults: Set<string> };
        cancelAnimationFrame(watch.tileWatch);
        return [...watch.tileFaults];
      }),
  };
}

/** Counts, inside the tiles, the portraits shown, the silhouettes shown and the coordinates shown. */
const faces = () =>
  page().evaluate(() => {
    const shown = (selector: string) =>
      [...document.querySelectorAll(`#launcher-tiles ${selector}`)].filter((element) => {
        const style = getComputedStyle(element);
        return style.display !== 'none' && Number(style.opacity) > 0 && element.getBoundingClientRect().width > 1;
      }).length;
    return { portraits: shown('img.portrait'), silhouettes: shown('.portrait--missing'), coordinates: shown('.ptile__coords') };
  });

describe('portraits on their way', () => {
  // Each case searches names no earlier test showed, so the browser has none of their portraits yet.
  test.each<[string, string, FaultRule[], 'arrive' | 'fail']>([
    ['late: the silhouette and coordinates wait in place, then the portrait takes over', 'ysolde', [{ kind: 'hang', ms: 600, pathPrefix: PORTRAITS }], 'arrive'],
    ['refused: the silhouette stays, never a broken image', 'ignace', [{ kind: 'status', status: 404, pathPrefix: PORTRAITS }], 'fail'],
    ['answered with a web page: the silhouette stays, never a broken image', 'clothilde', [{ kind: 'html', pathPrefix: PORTRAITS }], 'fail'],
  ])('%s', async (_case, query, portraits, ending) => {
    await start({ portraits });
    const watch = await watchTiles();
    await search(query);
    // Every tile shows its silhouette, with coordinates where it has a position, until its portrait comes.
    const first = await faces();
    expect(first.silhouettes).toBeGreaterThan(4);
    expect(first.portraits).toBe(0);
    await expect.poll(() => page().locator('#launcher-tiles img.portrait--loading').count(), { timeout: 30_000 }).toBe(0);
    const count = await tiles().count();
    const placed = (await optionNames()).filter((name) => name.endsWith(']')).length;
    const last = await faces();
    if (ending === 'arrive') {
      expect(last.portraits).toBeGreaterThan(0);
      expect(last.portraits + last.silhouettes).toBe(count);
    } else {
      expect(last).toEqual({ portraits: 0, silhouettes: count, coordinates: placed });
    }
    expect(await watch.stop()).toEqual([]);
    expect(await axeViolations(page())).toEqual([]);
  });

  test.each(['fr', 'de'] as const)('a tile waiting for its portrait, as the eye sees it (%s)', async (language) => {
    await start({ language, portraits: [{ kind: 'hang', ms: 1500, pathPrefix: PORTRAITS }] });
    await search(language === 'fr' ? 'melusine' : 'quentin');
    expect((await faces()).portraits).toBe(0);
    await screenshot(`tiles-waiting-${language}`);
    // The held portraits come before the next test asks the simulator anything.
    await expect.poll(() => page().locator('#launcher-tiles img.portrait--loading').count(), { timeout: 30_000 }).toBe(0);
  });
});

describe('a tile with neither a position nor a portrait', () => {
  test.each(['fr', 'de'] as const)('keeps its name at the bottom, clear of its buttons (%s)', async (language) => {
    await start({ language, portraits: [{ kind: 'status', status: 404, pathPrefix: PORTRAITS }] });
    // Désiré le Pâle: no quest objective places him.
    await search('desire le pale');
    // The one without a place among the NPCs of that name.
    const tile = tiles().nth((await optionNames()).indexOf('Désiré le Pâle'));
    await expect.poll(() => page().locator('#launcher-tiles img.portrait--loading').count(), { timeout: 30_000 }).toBe(0);
    expect(await tile.locator('.ptile__coords').count()).toBe(0);
    const slot = page().locator('.ptile-slot').first();
    const [box, name, star] = await Promise.all([tile.boundingBox(), tile.locator('.ptile__name').boundingBox(), slot.locator('.ptile__act').first().boundingBox()]);
    expect(Math.abs(box!.y + box!.height - 2 - (name!.y + name!.height))).toBeLessThan(1);
    expect(name!.y).toBeGreaterThan(star!.y + star!.height);
    expect(await axeViolations(page())).toEqual([]);
    await screenshot(`tiles-nothing-${language}`);
  });
});

describe('favourites show their digit', () => {
  const FAVORITES = [1, 2, 4, 5, 6, 7, 9, 11, 13, 14, 16];
  const marks = () => page().locator('#launcher-tiles .ptile__digit').evaluateAll((elements) => elements.filter((e) => (e as HTMLElement).offsetParent !== null).map((e) => e.textContent));

  test.each(['fr', 'de'] as const)('the first nine carry 1 to 9 while the query is empty (%s)', async (language) => {
    await start({ language, favorites: FAVORITES });
    expect(await tiles().count()).toBeGreaterThan(9);
    await page().getByRole('listbox').evaluate((grid) => grid.scrollTo(0, 0));
    expect(await marks()).toEqual(['1', '2', '3', '4', '5', '6', '7', '8', '9']);
    // Each mark sits on the tile its digit copies, told to assistive technology as the tile's shortcut.
    const shortcuts = await tiles().evaluateAll((elements) => elements.map((e) => e.getAttribute('aria-keyshortcuts')));
    expect(shortcuts.slice(0, 10)).toEqual(['1', '2', '3', '4', '5', '6', '7', '8', '9', null]);
    expect(await axeViolations(page())).toEqual([]);
    await screenshot(`tiles-digits-${language}`);

    // A blank is a query: digits no longer copy, and the marks go.
    await field().press('Space');
    await expect.poll(marks).toEqual([]);
    expect(await tiles().first().getAttribute('aria-keyshortcuts')).toBeNull();
    await field().press('Backspace');
    await expect.poll(marks).toHaveLength(9);
  });

  test('a mark follows the place, not the favourite, while one is dragged', async () => {
    await start({ favorites: FAVORITES.slice(0, 3), viewport: { width: 360, height: 480 } });
    const nameAt = (digit: string) => tiles().filter({ has: page().locator('.ptile__digit', { hasText: digit }) }).locator('.ptile__name').textContent();
    const first = await nameAt('1');
    const from = (await tiles().nth(0).boundingBox())!;
    const to = (await tiles().nth(2).boundingBox())!;
    const mouse = page().mouse;
    await mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await mouse.down();
    await mouse.move(from.x + from.width / 2 + 10, from.y + from.height / 2, { steps: 2 });
    await mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 4 });
    await expect.poll(() => nameAt('3')).toBe(first);
    await page().keyboard.press('Escape');
    await mouse.up();
    await expect.poll(() => nameAt('1')).toBe(first);
  });
});
