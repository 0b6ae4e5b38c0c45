import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, test } from 'vitest';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { axeViolations } from './support/axe';
import { repoRoot } from './support/page';
import { clipboardText, openLauncher, overlayForFile, storedSettings, storeSettings } from './support/harness';

interface CatalogNpc {
  id: number;
  name: string;
  positions: { x: number; y: number }[];
}

function npcOf(id: number): CatalogNpc {
  const npc = BROWSER_WORLD.npcs.find((candidate) => candidate.id === id);
  if (!npc) throw new Error(`no NPC ${id} in the test world`);
  return { id, name: npc.names.fr, positions: npc.positions.map(({ x, y }) => ({ x, y })) };
}

const npcs = {
  withoutPosition: npcOf(101),
  threePositions: npcOf(102),
  onePosition: npcOf(103),
};

const overlay = overlayForFile({ world: BROWSER_WORLD });
const page = () => overlay().session.page;

// A failed check must not leave its menu open over the next test.
afterEach(async () => {
  while ((await page().getByRole('menu').count()) > 0) await page().keyboard.press('Escape');
});
const field = () => page().locator('.launcher input');
const menu = () => page().getByRole('menu').first();
const entry = (name: string | RegExp) => menu().getByRole('menuitem', { name });

async function tileOf(query: string, name: string) {
  await field().fill(query);
  const tile = page().locator('#launcher-tiles [role="option"]').filter({ has: page().locator('.ptile__name', { hasText: name }) }).first();
  await tile.waitFor();
  return tile;
}

async function openMenuOf(npc: CatalogNpc) {
  const tile = await tileOf(`${npc.name} ${npc.id}`, npc.name);
  await tile.click({ button: 'right' });
  await menu().waitFor();
  return tile;
}

async function closeMenu() {
  await page().keyboard.press('Escape');
  await menu().waitFor({ state: 'detached' });
}

/** Each menu entry's text and whether it can act. */
async function entries(): Promise<[string, boolean][]> {
  return menu().evaluate((element) =>
    [...element.querySelectorAll('[role^="menuitem"]')].map((item) => [
      item.querySelector('.menu-item__label')?.textContent ?? '',
      item.getAttribute('aria-disabled') !== 'true',
    ]),
  );
}

describe('item options menu', () => {
  test('an NPC without position: favourite, only "Nom" copyable, its correction, no zaap group', async () => {
    await openMenuOf(npcs.withoutPosition);
    expect(await menu().getAttribute('aria-labelledby')).not.toBeNull();
    expect(await page().getByRole('menu', { name: `Options de ${npcs.withoutPosition.name}` }).count()).toBe(1);
    expect(await entries()).toEqual([
      ['Ajouter aux favoris', true],
      ['/zaap + /travel', false],
      ['/travel', false],
      ['/zaap', false],
      ['Position', false],
      ['Nom', true],
      ['Corriger ce PNJ', true],
    ]);
    expect(await axeViolations(page())).toEqual([]);
    await closeMenu();
  });

  test('a zaap: no zaap group, no edit entry, and no zaap button on its tile', async () => {
    const tile = await tileOf('zaap', '');
    expect(await tile.locator('.ptile__act--zaap').count()).toBe(0);
    await tile.click({ button: 'right' });
    await menu().waitFor();
    const labels = (await entries()).map(([label]) => label);
    expect(labels).toEqual(['Ajouter aux favoris', '/zaap + /travel', '/travel', '/zaap', 'Position', 'Nom']);
    await closeMenu();
  });

  test('an NPC with three positions lists two "Autre position" entries in order, each copying its route', async () => {
    const npc = npcs.threePositions;
    await openMenuOf(npc);
    const others = menu().getByRole('menuitem', { name: /Autre position/ });
    expect(await others.count()).toBe(2);
    const hints = await others.locator('.menu-hint').allTextContents();
    expect(hints).toEqual([
      '/zaap -2,0;/zaap -2,0;/travel -1,1',
      '/zaap -26,-36;/zaap -26,-36;/travel -25,-36',
    ]);
    await others.nth(1).click();
    await expect.poll(() => clipboardText(page())).toBe(hints[1]);
    await expect.poll(() => page().locator('.ptile.is-flashing').count()).toBeGreaterThan(0);
  });

  test('choosing a zaap from the submenu turns the zaap back on and changes the copied route', async () => {
    const npc = npcs.onePosition;
    let tile = await openMenuOf(npc);
    const goThrough = menu().getByRole('menuitemcheckbox', { name: /Passer par le zaap/ });
    expect(await goThrough.getAttribute('aria-checked')).toBe('true');
    await goThrough.click();
    await expect.poll(async () => (await storedSettings(page()))?.zaapOn).toMatchObject({ [String(npc.id)]: false });

    tile = await openMenuOf(npc);
    await entry(/Changer de zaap/).hover();
    const submenu = page().getByRole('menu').nth(1);
    await submenu.waitFor();
    const choices = submenu.getByRole('menuitemradio');
    expect(await choices.count()).toBeGreaterThan(1);
    const target = (await submenu.locator('[role="menuitemradio"][aria-checked="false"] .menu-hint').allTextContents()).at(-1) ?? '';
    const [, x, y] = /\[(-?\d+),(-?\d+)\]/.exec(target) ?? [];
    await submenu.locator('[role="menuitemradio"][aria-checked="false"]').last().click();

    await expect.poll(async () => (await storedSettings(page()))?.zaapOn).toMatchObject({ [String(npc.id)]: true });
    expect((await storedSettings(page()))?.zaapFor).toMatchObject({ [String(npc.id)]: { x: Number(x), y: Number(y) } });
    await tile.click();
    const [destination] = npc.positions;
    await expect
      .poll(() => clipboardText(page()))
      .toBe(`/zaap ${x},${y};/zaap ${x},${y};/travel ${destination.x},${destination.y}`);
  });
});

describe('every menu passes the accessibility check', () => {
  // Emerald has the lightest popover surface of the themes.
  test.each(['standard', 'emerald'])('in the %s theme', async (theme) => {
    const folder = resolve(repoRoot, 'build', 'screenshots');
    await mkdir(folder, { recursive: true });
    const shoot = (name: string) => page().screenshot({ path: resolve(folder, `menu-${name}-${theme}.png`) });
    const npc = npcs.onePosition;
    await storeSettings(page(), overlay().stage, { theme, profiles: [{ id: 'p1', name: 'Principal', favorites: [npc.id] }], profile: 'p1' });
    await openLauncher(page(), overlay().stage);

    // A favourite's menu starts with the destructive entry; from the keyboard that entry has the focus.
    await openMenuOf(npc);
    expect(await entry('Retirer des favoris').getAttribute('class')).toContain('menu-item--danger');
    expect(await axeViolations(page())).toEqual([]);
    await shoot('options');
    await entry(/Changer de zaap/).hover();
    await page().getByRole('menu').nth(1).waitFor();
    expect(await axeViolations(page())).toEqual([]);
    await shoot('zaap-choices');
    await page().keyboard.press('Escape');
    await closeMenu();
    await field().press('Shift+F10');
    await menu().waitFor();
    expect(await entry('Retirer des favoris').getAttribute('data-focused')).toBe('true');
    expect(await axeViolations(page())).toEqual([]);
    await closeMenu();

    const sheet = page().locator('.psheet');
    await page().getByRole('button', { name: 'Réglages', exact: true }).click();
    await sheet.getByRole('button', { name: /Langue/ }).click();
    const languages = page().getByRole('listbox', { name: 'Langue' });
    await languages.waitFor();
    expect(await axeViolations(page())).toEqual([]);
    await shoot('language');
    await page().keyboard.press('Escape');
    await languages.waitFor({ state: 'detached' });

    await sheet.getByRole('tab', { name: 'Positions' }).click();
    await sheet.getByRole('button', { name: 'Ajouter une position' }).click();
    await sheet.getByRole('textbox', { name: 'Coordonnées' }).fill('4,-18');
    await sheet.locator('.zaap-select .field__button').click();
    const zaaps = page().locator('.zaap-select__list');
    await zaaps.waitFor();
    expect(await axeViolations(page())).toEqual([]);
    await shoot('zaap-select');
    await page().keyboard.press('Escape');
    await zaaps.waitFor({ state: 'detached' });
    await page().keyboard.press('Escape');
    await page().keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached' });
  });
});

/** An open menu's frame and the part its entries scroll in, in window coordinates. */
interface MenuGeometry {
  frame: Box;
  entries: Box;
}
interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Every open menu, the item menu first. */
function openMenus(on: Page): Promise<MenuGeometry[]> {
  return on.evaluate(() => {
    const boxOf = (element: Element) => {
      const { left, top, right, bottom } = element.getBoundingClientRect();
      return { left, top, right, bottom };
    };
    return [...document.querySelectorAll('[role="menu"]')].map((menu) => ({
      frame: boxOf(menu.closest('.menu-popover') ?? menu),
      entries: boxOf(menu),
    }));
  });
}

const within = (inner: Box, outer: Box) =>
  inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 && inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
const windowBox = (viewport: { width: number; height: number }): Box => ({ left: 0, top: 0, right: viewport.width, bottom: viewport.height });
const overlaps = (a: Box, b: Box) => a.left < b.right - 0.5 && b.left < a.right - 0.5;

/**
 * Where the focused entry stands: its text, whether it is wholly in view in its menu's scrolling
 * part, and whether that menu's frame is inside the window; null when no entry has the focus.
 */
function focusedEntry(on: Page): Promise<{ text: string; inView: boolean; menuInWindow: boolean } | null> {
  return on.evaluate(() => {
    const entry = document.activeElement;
    const menu = entry?.closest('[role="menu"]');
    if (!entry || !menu || !entry.getAttribute('role')?.startsWith('menuitem')) return null;
    const box = entry.getBoundingClientRect();
    const scroller = menu.getBoundingClientRect();
    const frame = (menu.closest('.menu-popover') ?? menu).getBoundingClientRect();
    return {
      text: entry.textContent ?? '',
      inView: box.top >= scroller.top - 0.5 && box.bottom <= scroller.bottom + 0.5,
      menuInWindow: frame.left >= 0 && frame.top >= 0 && frame.right <= innerWidth && frame.bottom <= innerHeight,
    };
  });
}

describe('menus of an NPC with six places, in the windows players use', () => {
  // Mélusine (1034) of the simulator's own data: six places, so five "Autre position" entries and a 300-pixel menu.
  const MELUSINE = { id: 1034, name: 'Mélusine' };
  // Nine NPCs with places of the same data, for a row of favourites reaching the window's right side.
  const ROW_OF_NINE = [1034, 5152, 2514, 311, 2744, 4494, 329, 3765, 5402];
  const simulated = overlayForFile();
  const on = () => simulated().session.page;
  const firstMenu = () => on().getByRole('menu').first();
  const submenu = () => on().getByRole('menu').nth(1);
  const favourites = () => on().locator('#launcher-tiles [role="option"]');
  const shoot = async (name: string) => {
    const folder = resolve(repoRoot, 'build', 'screenshots');
    await mkdir(folder, { recursive: true });
    await on().screenshot({ path: resolve(folder, `menu-${name}.png`) });
  };

  async function startIn(language: string, viewport: { width: number; height: number }, favorites: number[] = []) {
    await on().setViewportSize(viewport);
    await storeSettings(on(), simulated().stage, { language, profiles: [{ id: 'p1', name: 'Principal', favorites }], profile: 'p1' });
    await openLauncher(on(), simulated().stage);
  }

  async function showMelusine(viewport: { width: number; height: number }) {
    await on().setViewportSize(viewport);
    const field = on().locator('.launcher input');
    await field.fill(`${MELUSINE.name} ${MELUSINE.id}`);
    const tile = favourites().first();
    await expect.poll(() => tile.locator('.ptile__name').textContent()).toBe(MELUSINE.name);
    return { field, tile };
  }

  async function closeMenus() {
    while ((await on().getByRole('menu').count()) > 0) await on().keyboard.press('Escape');
  }

  afterEach(closeMenus);

  test.each([
    ['300 × 220 (the default)', { width: 300, height: 220 }],
    ['200 × 150 (the smallest)', { width: 200, height: 150 }],
  ])('at %s a right click opens the menu and its zaap submenu inside the window', async (_size, viewport) => {
    const { tile } = await showMelusine(viewport);
    const box = (await tile.boundingBox())!;
    // Near the tile's right edge, so the menu hanging right of the pointer has the least room.
    await on().mouse.click(box.x + box.width - 3, box.y + box.height / 2, { button: 'right' });
    await firstMenu().waitFor();
    const [menu] = await openMenus(on());
    expect(within(menu.frame, windowBox(viewport)), JSON.stringify(menu.frame)).toBe(true);

    await firstMenu().getByRole('menuitem', { name: /Changer de zaap/ }).hover();
    await submenu().waitFor();
    await expect.poll(async () => (await openMenus(on())).length).toBe(2);
    const [, zaaps] = await openMenus(on());
    expect(within(zaaps.frame, windowBox(viewport)), JSON.stringify(zaaps.frame)).toBe(true);
    expect(await axeViolations(on())).toEqual([]);
    await shoot(`zaaps-${viewport.width}x${viewport.height}`);
  });

  test.each([
    ['300 × 220', { width: 300, height: 220 }],
    ['200 × 150', { width: 200, height: 150 }],
  ])('at %s the arrow keys walk every entry of both menus with the focused one in view', async (_size, viewport) => {
    const { field } = await showMelusine(viewport);
    await field.press('Shift+F10');
    await firstMenu().waitFor();
    // Each press is followed by the frame that scrolls the entry into view before the entry is looked at.
    const walk = async (steps: number, last: RegExp) => {
      const visited: string[] = [];
      for (let step = 0; step < steps; step += 1) {
        await expect.poll(() => focusedEntry(on()), { message: `step ${step} after ${visited.at(-1)}` }).toMatchObject({ inView: true, menuInWindow: true });
        const { text } = (await focusedEntry(on()))!;
        visited.push(text);
        if (last.test(text)) break;
        await on().keyboard.press('ArrowDown');
      }
      return visited;
    };
    const entries = await walk(20, /Corriger ce PNJ/);
    expect(entries.at(-1)).toContain('Corriger ce PNJ');
    expect(entries.filter((text) => text.startsWith('Autre position'))).toHaveLength(5);
    await shoot(`keys-${viewport.width}x${viewport.height}`);

    await on().keyboard.press('ArrowUp');
    await expect.poll(async () => (await focusedEntry(on()))?.text ?? '').toContain('Changer de zaap');
    await on().keyboard.press('ArrowRight');
    await submenu().waitFor();
    // The advised entry and eight zaaps: the last zaap is reached.
    expect(await walk(9, /^$/)).toHaveLength(9);
  });

  test('with room beside it, the zaap submenu opens on the side that has it, clear of the menu', async () => {
    const viewport = { width: 640, height: 400 };
    await startIn('fr', viewport, ROW_OF_NINE);
    await expect.poll(() => favourites().count()).toBe(ROW_OF_NINE.length);

    for (const [which, side] of [[0, 'right'], [ROW_OF_NINE.length - 1, 'left']] as const) {
      const box = (await favourites().nth(which).boundingBox())!;
      await on().mouse.click(box.x + box.width / 2, box.y + box.height / 2, { button: 'right' });
      await firstMenu().waitFor();
      await firstMenu().getByRole('menuitem', { name: /Changer de zaap/ }).hover();
      await submenu().waitFor();
      await expect.poll(async () => (await openMenus(on())).length).toBe(2);
      const [menu, zaaps] = await openMenus(on());
      expect(within(zaaps.frame, windowBox(viewport)), JSON.stringify(zaaps.frame)).toBe(true);
      expect(overlaps(menu.frame, zaaps.frame), `${side}: ${JSON.stringify([menu.frame, zaaps.frame])}`).toBe(false);
      expect(side === 'right' ? zaaps.frame.left >= menu.frame.right - 0.5 : zaaps.frame.right <= menu.frame.left + 0.5).toBe(true);
      await closeMenus();
    }
  });

  test.each([
    ['fr', /Autre position/],
    ['de', /Andere Position/],
  ])('at 300 × 220 in %s each other position\'s hint shows its travel target whole, and copies its route unchanged', async (language, label) => {
    try {
      await startIn(language, { width: 300, height: 220 });
      const { tile } = await showMelusine({ width: 300, height: 220 });
      await tile.click({ button: 'right' });
      await firstMenu().waitFor();
      const others = firstMenu().getByRole('menuitem', { name: label });
      expect(await others.count()).toBe(5);
      await others.last().scrollIntoViewIfNeeded();
      expect(await axeViolations(on())).toEqual([]);
      await shoot(`routes-${language}`);
      const shown = await others.evaluateAll((entries) =>
        entries.map((entry) => {
          const hint = entry.querySelector('.menu-hint')!;
          const route = hint.textContent ?? '';
          const start = route.lastIndexOf('/travel');
          // The box the target's letters are laid out in, against the part of the hint left visible.
          const walker = document.createTreeWalker(hint, NodeFilter.SHOW_TEXT);
          const range = document.createRange();
          let offset = 0;
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            const length = node.textContent?.length ?? 0;
            if (offset <= start && start < offset + length) range.setStart(node, start - offset);
            if (offset + length === route.length) range.setEnd(node, length);
            offset += length;
          }
          const letters = range.getBoundingClientRect();
          const visible = hint.getBoundingClientRect();
          return { route, target: route.slice(start), whole: letters.left >= visible.left - 0.5 && letters.right <= visible.right + 0.5 };
        }),
      );
      expect(new Set(shown.map(({ target }) => target)).size).toBe(5);
      for (const hint of shown) expect(hint, hint.target).toMatchObject({ whole: true });

      await others.nth(3).click();
      await expect.poll(() => clipboardText(on())).toBe(shown[3].route);
    } finally {
      await startIn('fr', { width: 300, height: 220 });
    }
  });
});
