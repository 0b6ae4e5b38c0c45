import { afterEach, describe, expect, test } from 'vitest';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { axeViolations } from './support/axe';
import { clipboardText, overlayForFile, storedSettings } from './support/harness';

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
