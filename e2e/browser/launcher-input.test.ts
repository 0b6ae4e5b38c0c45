// The launcher in a player's hands: drops, the focus that typing needs, tooltips and the Tab cycle,
// driven by the pointer and the keyboard as a player drives them.
import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Locator } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { axeViolations } from './support/axe';
import { installFakeShell } from './support/fakeShell';
import { openBrowser, openLauncher, overlayForFile, recordCopies, storedSettings, storeSettings } from './support/harness';
import { repoRoot } from './support/page';
import { BLANK_PATH } from './support/server';

const names = Object.fromEntries(BROWSER_WORLD.npcs.map((npc) => [npc.id, npc.names.fr]));
const MARCHANDE = 102;
const FORGERON = 103;
const ONDINE = 104;
/** What a click on Pêcheuse Ondine copies with the default settings. */
const ONDINE_ROUTE = '/zaap -2,0;/zaap -2,0;/travel -1,2';
const WINDOW = { width: 300, height: 220 };

const overlay = overlayForFile({ world: BROWSER_WORLD, prepare: recordCopies });
const page = () => overlay().session.page;
const field = () => page().locator('.launcher__prompt input');
const tiles = () => page().locator('#launcher-tiles [role="option"]');
const tileNamed = (name: string) => tiles().filter({ has: page().locator('.ptile__name', { hasText: name }) });
const tileNames = () => tiles().locator('.ptile__name').allTextContents();
const copies = () => page().evaluate(() => (window as unknown as { copies: string[] }).copies.slice());
const tooltip = () => page().getByRole('tooltip', { includeHidden: true });
const switcher = () => page().getByRole('dialog', { name: 'Profils' });
const focused = () => page().evaluate(() => {
  const element = document.activeElement;
  return element === document.body ? 'body' : `${element?.tagName.toLowerCase()}.${element?.className}[${element?.getAttribute('aria-label') ?? ''}]`;
});

/** A fresh overlay with these favourites, in the default window. */
async function startWith(favorites: number[], language = 'fr'): Promise<void> {
  const { stage } = overlay();
  await page().setViewportSize(WINDOW);
  await page().goto(new URL(BLANK_PATH, stage.server.url).href);
  await storeSettings(page(), stage, { profiles: [{ id: 'p1', name: 'Principal', favorites }], profile: 'p1', language });
  await openLauncher(page(), stage);
  await expect.poll(() => tiles().count()).toBe(favorites.length);
}

async function centreOf(element: Locator) {
  const box = await element.boundingBox();
  if (!box) throw new Error('no box');
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function storedFavorites(): Promise<unknown> {
  const settings = await storedSettings(page());
  return (settings?.profiles as { favorites: unknown[] }[] | undefined)?.[0]?.favorites;
}

/** Presses on the tile named `from` and moves past the drag threshold to the middle of `to`. */
async function dragOnto(from: string, to: string): Promise<void> {
  const start = await centreOf(tileNamed(from));
  const end = await centreOf(tileNamed(to));
  const mouse = page().mouse;
  await mouse.move(start.x, start.y);
  await mouse.down();
  await mouse.move(start.x + 10, start.y, { steps: 2 });
  await mouse.move(end.x, end.y, { steps: 4 });
  expect(await page().locator('#launcher-tiles').getAttribute('class')).toContain('is-sorting');
}

/**
 * Takes the keyboard from the overlay's window (another page comes to the front, as another window
 * does) and gives back a way to return to it.
 */
async function leaveWindow(): Promise<() => Promise<void>> {
  const context = page().context();
  const cdp = await context.newCDPSession(page());
  // By default every page of the browser believes it has the focus.
  await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
  const other = await context.newPage();
  await other.bringToFront();
  await expect.poll(() => page().evaluate(() => document.hasFocus())).toBe(false);
  return async () => {
    await page().bringToFront();
    await other.close();
    await expect.poll(() => page().evaluate(() => document.hasFocus())).toBe(true);
    await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    await cdp.detach();
  };
}

describe('a drop never copies, and typing goes on into the search field', () => {
  test.each([
    ['the first favourite dropped on the third', names[FORGERON], names[MARCHANDE], [ONDINE, MARCHANDE, FORGERON]],
    ['the third favourite dropped on the first', names[MARCHANDE], names[FORGERON], [MARCHANDE, FORGERON, ONDINE]],
    ['a favourite dragged away and back onto itself', names[ONDINE], names[ONDINE], [FORGERON, ONDINE, MARCHANDE]],
  ])('%s', async (_case, from, to, order) => {
    await startWith([FORGERON, ONDINE, MARCHANDE]);
    const start = await centreOf(tileNamed(from));
    if (from === to) {
      await page().mouse.move(start.x, start.y);
      await page().mouse.down();
      await page().mouse.move(start.x, start.y + 40, { steps: 4 });
      await page().mouse.move(start.x, start.y, { steps: 4 });
    } else {
      await dragOnto(from, to);
    }
    await page().mouse.up();
    await expect.poll(tileNames).toEqual(order.map((id) => names[id]));
    // Stored a moment after the drop: by then anything the drop might copy has been copied.
    await expect.poll(storedFavorites, { timeout: 3000 }).toEqual(order);
    expect(await copies()).toEqual([]);
    await page().keyboard.type('pêch');
    expect(await field().inputValue()).toBe('pêch');
    expect(await tileNames()).toEqual([names[ONDINE]]);

    // The one copy is the one asked for afterwards.
    await tileNamed(names[ONDINE]).click();
    await expect.poll(copies).toEqual([ONDINE_ROUTE]);
    // The notice follows the clipboard's answer by a render: waited for, not read at once.
    await expect.poll(() => page().locator('.notice').allTextContents()).toEqual([expect.stringContaining(ONDINE_ROUTE)]);
  });

  test('a drag ended by Escape keeps the order, copies nothing, and typing goes to the search field', async () => {
    await startWith([FORGERON, ONDINE, MARCHANDE]);
    await dragOnto(names[FORGERON], names[MARCHANDE]);
    await page().keyboard.press('Escape');
    await page().mouse.up();
    await page().keyboard.type('pêch');
    expect(await field().inputValue()).toBe('pêch');
    await field().press('Escape');
    expect(await tileNames()).toEqual([FORGERON, ONDINE, MARCHANDE].map((id) => names[id]));
    await tileNamed(names[ONDINE]).click();
    await expect.poll(copies).toEqual([ONDINE_ROUTE]);
  });
});

describe('the search field gets the keys back', () => {
  test('after the profile switcher is closed by Escape from a focused card', async () => {
    await startWith([FORGERON]);
    await page().getByRole('button', { name: /^Profil Principal/ }).click();
    await switcher().waitFor();
    await page().keyboard.press('Tab');
    expect(await focused()).toMatch(/^button\.pcard__pick/);
    // The card's tooltip, shown for the keyboard's focus, goes with the first Escape.
    await expect.poll(() => tooltip().allTextContents()).toEqual(['Profil actif']);
    await page().keyboard.press('Escape');
    await tooltip().waitFor({ state: 'detached' });
    await page().keyboard.press('Escape');
    await switcher().waitFor({ state: 'detached' });
    await page().keyboard.type('forg');
    expect(await field().inputValue()).toBe('forg');
    expect(await axeViolations(page())).toEqual([]);
  });

  test('after a profile is picked by the keyboard', async () => {
    const { stage } = overlay();
    await page().setViewportSize(WINDOW);
    await page().goto(new URL(BLANK_PATH, stage.server.url).href);
    await storeSettings(page(), stage, {
      profiles: [
        { id: 'p1', name: 'Principal', favorites: [FORGERON] },
        { id: 'p2', name: 'Donjons', favorites: [ONDINE] },
      ],
      profile: 'p1',
    });
    await openLauncher(page(), stage);
    await page().getByRole('button', { name: /^Profil Principal/ }).click();
    await switcher().waitFor();
    await page().keyboard.press('Tab');
    await page().keyboard.press('Tab');
    expect(await focused()).toMatch(/^button\.pcard__pick/);
    await page().keyboard.press('Enter');
    await switcher().waitFor({ state: 'detached' });
    await expect.poll(tileNames).toEqual([names[ONDINE]]);
    await page().keyboard.type('forg');
    expect(await field().inputValue()).toBe('forg');
  });

  test('when the window comes back after a header button took the focus', async () => {
    await startWith([FORGERON]);
    await page().getByRole('button', { name: 'Réduire' }).click();
    expect(await focused()).toMatch(/Réduire/);
    const comeBack = await leaveWindow();
    await comeBack();
    await page().keyboard.type('forg');
    expect(await field().inputValue()).toBe('forg');
  });

  test('in the launcher shown after a retry of the offline screen', async () => {
    const { stage, simulator } = overlay();
    // A fresh browser has no catalog: without the game-data API, the offline screen.
    const session = await openBrowser(stage);
    try {
      stage.server.setUpstream(null);
      await session.page.setViewportSize(WINDOW);
      await session.page.goto(stage.server.url);
      const retry = session.page.getByRole('button', { name: 'Réessayer' });
      await retry.waitFor({ timeout: 30_000 });
      stage.server.setUpstream(`${simulator.baseUrl}/`);
      await retry.focus();
      await session.page.keyboard.press('Enter');
      const input = session.page.locator('.launcher__prompt input');
      await input.waitFor({ timeout: 60_000 });
      await session.page.keyboard.type('forg');
      expect(await input.inputValue()).toBe('forg');
    } finally {
      stage.server.setUpstream(`${simulator.baseUrl}/`);
      await session.close();
    }
  }, 120_000);
});

describe('tooltips', () => {
  test('a tile’s tooltip goes on a press and does not come back under the resting pointer', async () => {
    await startWith([FORGERON, ONDINE]);
    await tileNamed(names[ONDINE]).hover();
    await expect.poll(() => tooltip().allTextContents()).toEqual([expect.stringContaining(names[ONDINE])]);
    await page().mouse.down();
    await tooltip().waitFor({ state: 'detached' });
    await page().mouse.up();
    await expect.poll(copies).toEqual([ONDINE_ROUTE]);
    // Longer than the tooltip's delay.
    await page().waitForTimeout(1000);
    expect(await tooltip().count()).toBe(0);
  });

  test('no tooltip during a drag, nor after the drop', async () => {
    await startWith([FORGERON, ONDINE, MARCHANDE]);
    await tileNamed(names[FORGERON]).hover();
    await expect.poll(() => tooltip().allTextContents()).toEqual([expect.stringContaining(names[FORGERON])]);
    await dragOnto(names[FORGERON], names[MARCHANDE]);
    await tooltip().waitFor({ state: 'detached' });
    // Resting on other tiles for longer than the tooltip's delay.
    const ondine = await centreOf(tileNamed(names[ONDINE]));
    await page().mouse.move(ondine.x, ondine.y, { steps: 3 });
    await page().waitForTimeout(1000);
    expect(await tooltip().count()).toBe(0);
    await page().mouse.up();
    await page().waitForTimeout(1000);
    expect(await tooltip().count()).toBe(0);
  });

  test('a tooltip goes when the window loses the keyboard, and is not back with it', async () => {
    await startWith([FORGERON, ONDINE]);
    await tileNamed(names[ONDINE]).hover();
    await expect.poll(() => tooltip().allTextContents()).toEqual([expect.stringContaining(names[ONDINE])]);
    const comeBack = await leaveWindow();
    await tooltip().waitFor({ state: 'detached' });
    await comeBack();
    // Longer than the tooltip's delay.
    await page().waitForTimeout(1000);
    expect(await tooltip().count()).toBe(0);
  });

  test('a header button’s tooltip goes when the pointer leaves and on a press', async () => {
    await startWith([FORGERON]);
    // The kit shows hover tooltips once the pointer has been used: a press beside the tile.
    const grid = (await page().locator('#launcher-tiles').boundingBox())!;
    await page().mouse.click(grid.x + grid.width - 10, grid.y + grid.height - 10);
    const settings = page().getByRole('button', { name: 'Réglages' });
    await settings.hover();
    await expect.poll(() => tooltip().allTextContents()).toEqual(['Réglages : thème, zaap, positions, profils']);
    // Below the button, the tooltip lies over the tiles: the pointer goes there through it.
    const tile = await centreOf(tileNamed(names[FORGERON]));
    await page().mouse.move(tile.x, tile.y, { steps: 4 });
    await tooltip().filter({ hasText: 'Réglages' }).waitFor({ state: 'detached' });
    await page().getByRole('button', { name: 'Réduire' }).hover();
    await expect.poll(() => tooltip().allTextContents()).toEqual(['Réduire (Ctrl + Alt + P pour réafficher)']);
    await page().mouse.down();
    await tooltip().waitFor({ state: 'detached' });
    await page().mouse.up();
  });
});

describe('Tab', () => {
  test('brings the search field its focus ring; a click or the focus it is given at start shows none', async () => {
    await startWith([FORGERON]);
    const ring = () => field().evaluate((input) => {
      const style = getComputedStyle(input);
      return style.outlineStyle === 'none' ? 'none' : `${style.outlineWidth} ${style.outlineStyle} ${style.outlineColor}`;
    });
    const accent = await page().locator('.overlay').evaluate((overlayElement) => {
      const probe = document.createElement('span');
      probe.style.color = 'var(--color-accent)';
      overlayElement.append(probe);
      const colour = getComputedStyle(probe).color;
      probe.remove();
      return colour;
    });
    expect(await focused()).toMatch(/^input\./);
    expect(await ring()).toBe('none');
    await page().keyboard.press('Shift+Tab');
    expect(await focused()).not.toMatch(/^input\./);
    await page().keyboard.press('Tab');
    expect(await focused()).toMatch(/^input\./);
    expect(await ring()).toBe(`2px solid ${accent}`);
    await page().keyboard.type('forg');
    expect(await ring()).toBe(`2px solid ${accent}`);
    expect(await axeViolations(page())).toEqual([]);
    await field().click();
    expect(await ring()).toBe('none');
  });

  test('never stops on the grid of results, however many', async () => {
    await startWith([]);
    await field().fill('e');
    await expect.poll(async () => page().locator('#launcher-tiles').evaluate((grid) => grid.scrollHeight > grid.clientHeight)).toBe(true);
    const stops: string[] = [];
    for (let i = 0; i < 8; i++) {
      await page().keyboard.press('Tab');
      stops.push(await focused());
    }
    expect(stops.filter((stop) => stop.includes('ptiles'))).toEqual([]);
    // The list is still the field's: arrows move its selection.
    await field().focus();
    await field().press('ArrowDown');
    expect(await page().locator('#launcher-tiles .ptile.is-selected').count()).toBe(1);
  });
});

test('in the overlay’s own window, Tab and Shift+Tab go round without resting on the page', async () => {
  const { stage } = overlay();
  const session = await openBrowser(stage, { viewport: WINDOW });
  try {
    await installFakeShell(session, { world: BROWSER_WORLD, settings: { profiles: [{ id: 'p1', name: 'Principal', favorites: [FORGERON] }], profile: 'p1' }, update: null });
    await openLauncher(session.page, stage);
    const where = () => session.page.evaluate(() => (document.activeElement === document.body ? 'body' : (document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName ?? '')));
    for (const key of ['Tab', 'Shift+Tab']) {
      const stops: string[] = [];
      for (let i = 0; i < 12; i++) {
        await session.page.keyboard.press(key);
        stops.push(await where());
      }
      expect(stops, key).not.toContain('body');
      // One round is five stops: the field, and the profile, settings, minimise and close buttons.
      expect(stops.slice(0, 5), key).toEqual(stops.slice(5, 10));
    }
  } finally {
    await session.close();
  }
});

test('screenshots: the window after a drop, and the field reached by Tab, in French and German', async () => {
  const folder = resolve(repoRoot, 'build', 'screenshots');
  await mkdir(folder, { recursive: true });
  for (const language of ['fr', 'de']) {
    await startWith([FORGERON, ONDINE, MARCHANDE], language);
    await tileNamed(names[MARCHANDE]).hover();
    await expect.poll(() => tooltip().count()).toBe(1);
    await dragOnto(names[MARCHANDE], names[FORGERON]);
    await page().mouse.up();
    await page().waitForTimeout(1000);
    await page().screenshot({ path: resolve(folder, `launcher-after-drop-${language}.png`) });
    await page().keyboard.press('Shift+Tab');
    await page().keyboard.press('Tab');
    await page().screenshot({ path: resolve(folder, `launcher-field-ring-${language}.png`) });
  }
  expect(await axeViolations(page())).toEqual([]);
});
