import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Locator } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { accessibleDescription, axeViolations } from './support/axe';
import type { BrowserSession } from './support/browser';
import { repoRoot } from './support/page';
import { openLauncher, overlayForFile, recordCopies, storedSettings, storeSettings } from './support/harness';
import { BLANK_PATH } from './support/server';

const names = Object.fromEntries(BROWSER_WORLD.npcs.map((npc) => [npc.id, npc.names.fr]));
const FORGERON = 103;
const ONDINE = 104;
const MARCHANDE = 102;
/** What a click on Forgeron Tullio (4,-16, its zaap at 5,-18) copies with the default settings. */
const FORGERON_ROUTE = '/zaap 5,-18;/zaap 5,-18;/travel 4,-16';

/** Every text the page copies, in order; and the portraits of two NPCs missing on the server. */
async function prepare(session: BrowserSession): Promise<void> {
  await recordCopies(session);
  await session.context.route(new RegExp(`/cached_renderer/npc/(${FORGERON}|${ONDINE})\\.png$`), (route) =>
    route.fulfill({ status: 404, body: '' }),
  );
}

const overlay = overlayForFile({ world: BROWSER_WORLD, prepare });
const page = () => overlay().session.page;
const field = () => page().locator('.launcher input');
const tiles = () => page().locator('#launcher-tiles [role="option"]');
const tileNamed = (name: string) => tiles().filter({ has: page().locator('.ptile__name', { hasText: name }) });
const copies = () => page().evaluate(() => (window as unknown as { copies: string[] }).copies);
const menu = () => page().getByRole('menu');
// Tooltips are for the eye: assistive technology reads their text as their trigger's description.
const tooltip = () => page().getByRole('tooltip', { includeHidden: true });
const DEFAULT_VIEWPORT = { width: 360, height: 480 };

/** A fresh overlay with these favourites, in a window of this size. */
async function startWith(favorites: number[], viewport = DEFAULT_VIEWPORT): Promise<void> {
  const { stage } = overlay();
  await page().setViewportSize(viewport);
  await page().goto(new URL(BLANK_PATH, stage.server.url).href);
  await storeSettings(page(), stage, { profiles: [{ id: 'p1', name: 'Principal', favorites }], profile: 'p1' });
  await openLauncher(page(), stage);
  await expect.poll(() => tiles().count()).toBe(favorites.length);
}

async function centreOf(element: Locator) {
  const box = await element.boundingBox();
  if (!box) throw new Error('no box');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

describe('a drag, then a click', () => {
  test.each([
    ['released below the tiles', 'below'],
    ['ended with Escape and released on another tile', 'escape'],
    ['dropped on another tile', 'drop'],
  ])('%s: the release copies nothing, the next click on a tile copies', async (_case, ending) => {
    await startWith([FORGERON, ONDINE, MARCHANDE]);
    const start = await centreOf(tiles().nth(0));
    const third = await centreOf(tiles().nth(2));
    const mouse = page().mouse;
    await mouse.move(start.x, start.y);
    await mouse.down();
    await mouse.move(start.x + 10, start.y, { steps: 2 });
    await mouse.move(third.x, third.y, { steps: 4 });
    expect(await page().locator('#launcher-tiles').getAttribute('class')).toContain('is-sorting');
    if (ending === 'below') {
      const grid = await page().locator('#launcher-tiles').boundingBox();
      await mouse.move(third.x, grid!.y + grid!.height - 10, { steps: 4 });
    } else if (ending === 'escape') {
      await page().keyboard.press('Escape');
      const second = await centreOf(tiles().nth(1));
      await mouse.move(second.x, second.y, { steps: 4 });
    }
    await mouse.up();

    await tileNamed(names[FORGERON]).click();
    await expect.poll(copies).toEqual([FORGERON_ROUTE]);
  });
});

describe('the keyboard reaches every action of a tile', () => {
  test('type, arrows, Shift+F10, add to favourites, Escape, a digit copies the new favourite', async () => {
    await startWith([]);
    // With nothing to show, the list's hint is what assistive technology hears of it.
    expect(await accessibleDescription(page(), '#launcher-tiles')).toBe('Aucun favori : tape un nom, puis clic droit pour l’ajouter.');
    expect(await axeViolations(page())).toEqual([]);
    await field().fill('e');
    await field().press('ArrowRight');
    const selected = page().locator('#launcher-tiles .ptile.is-selected');
    const name = (await selected.locator('.ptile__name').textContent()) ?? '';
    const box = (await selected.boundingBox())!;
    // What Enter would copy, as the polite line announces it.
    const route = ((await page().locator('.ptiles__sr').textContent()) ?? '').slice(`${name} : `.length);

    await field().press('Shift+F10');
    await menu().waitFor();
    const focused = () => page().evaluate(() => [document.activeElement?.getAttribute('role'), document.activeElement?.textContent]);
    expect(await focused()).toEqual(['menuitem', 'Ajouter aux favoris']);
    expect(await page().getByRole('menu', { name: `Options de ${name}` }).count()).toBe(1);
    // At the tile: below it, from its left edge.
    const placed = (await menu().boundingBox())!;
    expect(Math.abs(placed.x - box.x)).toBeLessThan(4);
    expect(Math.abs(placed.y - (box.y + box.height))).toBeLessThan(8);
    expect(await axeViolations(page())).toEqual([]);

    // Escape goes back to the search field, the query and the selection as they were.
    await page().keyboard.press('Escape');
    await menu().waitFor({ state: 'detached' });
    expect(await field().evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await field().inputValue()).toBe('e');
    expect(await selected.locator('.ptile__name').textContent()).toBe(name);

    await field().press('Shift+F10');
    await menu().waitFor();
    await page().keyboard.press('Enter');
    await menu().waitFor({ state: 'detached' });
    expect(await field().evaluate((input) => input === document.activeElement)).toBe(true);
    await field().press('Escape');
    expect(await field().inputValue()).toBe('');
    await expect.poll(() => tiles().locator('.ptile__name').allTextContents()).toEqual([name]);
    await field().press('1');
    await expect.poll(copies).toEqual([route]);
    await expect.poll(async () => (await storedSettings(page()))?.profiles).toMatchObject([{ favorites: [expect.anything()] }]);
  });

  test('the Menu key opens the options of the selected tile too', async () => {
    await startWith([FORGERON, ONDINE]);
    await field().press('ArrowRight');
    await field().press('ContextMenu');
    await page().getByRole('menu', { name: `Options de ${names[ONDINE]}` }).waitFor();
    await page().keyboard.press('Escape');
    await menu().waitFor({ state: 'detached' });
  });

  test('the tile buttons are no tab stops, and their labels are read as the tile’s description', async () => {
    await startWith([FORGERON]);
    expect(await page().locator('#launcher-tiles [tabindex]:not([tabindex="-1"]), #launcher-tiles a[href]').count()).toBe(0);
    const description = await accessibleDescription(page(), '#launcher-tiles [role="option"]');
    expect(description).toContain(`Retirer ${names[FORGERON]} des favoris`);
    expect(description).toContain('Passer par le zaap Cité d’Astrub [5,-18]');
  });
});

describe('menus in a short window', () => {
  // Forgeron Tullio's menu is about 206 pixels high; the right click lands in the middle of its tile.
  test.each([
    ['300 × 240: the whole menu, slid up to fit', { width: 300, height: 240 }, 'whole'],
    ['300 × 150: the window’s height less 4 px, scrolling', { width: 300, height: 150 }, 'cut'],
  ])('%s', async (_case, viewport, expected) => {
    await startWith([FORGERON, ONDINE, MARCHANDE], viewport);
    const centre = await centreOf(tileNamed(names[FORGERON]));
    await page().mouse.click(centre.x, centre.y, { button: 'right' });
    await menu().waitFor();
    const sizes = await menu().evaluate((element) => {
      const box = element.closest('.menu-popover')!.getBoundingClientRect();
      return { top: box.top, bottom: box.bottom, left: box.left, right: box.right, height: box.height, scrolls: element.scrollHeight > element.clientHeight };
    });
    expect(sizes.top).toBeGreaterThanOrEqual(0);
    expect(sizes.bottom).toBeLessThanOrEqual(viewport.height);
    expect(sizes.left).toBeGreaterThanOrEqual(0);
    expect(sizes.right).toBeLessThanOrEqual(viewport.width);
    if (expected === 'whole') expect(sizes.scrolls).toBe(false);
    else expect([sizes.height, sizes.scrolls]).toEqual([viewport.height - 4, true]);
    await page().keyboard.press('Escape');
    await menu().waitFor({ state: 'detached' });
  });
});

describe('tiles without a portrait', () => {
  test.each([
    ['wide', { width: 210, height: 480 }, true],
    ['narrow', { width: 360, height: 480 }, false],
  ])('%s tiles keep the coordinates on one centred line, brackets only from 90 px', async (label, viewport, brackets) => {
    await startWith([FORGERON, ONDINE, MARCHANDE], viewport);
    const tile = tileNamed(names[FORGERON]);
    await expect.poll(() => tile.getAttribute('class')).toContain('ptile--missing');
    const layout = await tile.locator('.ptile__coords').evaluate((coords) => {
      const rectOf = (node: Node) => {
        const range = document.createRange();
        range.selectNodeContents(node);
        return range.getBoundingClientRect();
      };
      const shown = [...coords.childNodes].filter((node) => rectOf(node).width > 0);
      const digits = shown.filter((node) => node.nodeType === Node.TEXT_NODE).map(rectOf);
      const box = coords.getBoundingClientRect();
      return {
        text: shown.map((node) => node.textContent).join(''),
        lines: new Set(shown.map((node) => Math.round(rectOf(node).top))).size,
        offCentre: (Math.min(...digits.map((r) => r.left)) + Math.max(...digits.map((r) => r.right))) / 2 - (box.left + box.width / 2),
        tileWidth: (coords.closest('.ptile') as HTMLElement).getBoundingClientRect().width,
        // The side the grid gives the stylesheet, which sizes the tile's contents from it.
        gridSide: parseFloat(getComputedStyle(coords.closest('.ptiles')!).getPropertyValue('--tile-side')),
      };
    });
    expect(layout.tileWidth >= 90).toBe(brackets);
    expect(Math.abs(layout.gridSide - layout.tileWidth)).toBeLessThan(0.5);
    expect(layout.text).toBe(brackets ? '[4,-16]' : '4,-16');
    expect(layout.lines).toBe(1);
    expect(Math.abs(layout.offCentre)).toBeLessThan(2);
    expect(await axeViolations(page())).toEqual([]);

    const folder = resolve(repoRoot, 'build', 'screenshots');
    await mkdir(folder, { recursive: true });
    await page().screenshot({ path: resolve(folder, `tiles-${label}.png`) });
  });
});

test('the grip tells that it moves the window', async () => {
  await startWith([FORGERON]);
  await page().locator('.launcher__grip').hover();
  await expect.poll(() => tooltip().textContent()).toBe('Déplacer la fenêtre');
  expect(await axeViolations(page())).toEqual([]);
  await page().mouse.move(200, 300);
  await tooltip().waitFor({ state: 'detached' });
});
