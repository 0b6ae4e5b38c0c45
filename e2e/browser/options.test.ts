import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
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
