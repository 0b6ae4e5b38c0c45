import { describe, expect, test } from 'vitest';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { axeViolations } from './support/axe';
import { overlayForFile, storedSettings } from './support/harness';

const FREE_CELL = { x: 4, y: -18 };
const ONDINE = BROWSER_WORLD.npcs.find((npc) => npc.id === 104)!;
const NPC = { id: ONDINE.id, name: ONDINE.names.fr, ...ONDINE.positions[0] };

const overlay = overlayForFile({ world: BROWSER_WORLD });
const page = () => overlay().session.page;
const sheet = () => page().locator('.psheet');
const notice = () => page().locator('.notice').first();
const button = (name: string | RegExp) => sheet().getByRole('button', { name });
const textbox = (name: string) => sheet().getByRole('textbox', { name });

async function openPositions() {
  if ((await sheet().count()) === 0) await page().getByRole('button', { name: 'Réglages', exact: true }).click();
  await sheet().getByRole('tab', { name: 'Positions' }).click();
  await sheet().locator('.pane__group').first().waitFor();
}

async function customs(): Promise<{ id: string; name: string; color: string }[]> {
  return ((await storedSettings(page()))?.customs ?? []) as { id: string; name: string; color: string }[];
}

describe('position editor', () => {
  test('a new position with an empty name is stored under its default name, added to the favourites and announced', async () => {
    await openPositions();
    await button('Ajouter une position').click();
    expect(await sheet().getAttribute('aria-label')).toBe('Nouvelle position');
    const coordinates = textbox('Coordonnées');
    await expect.poll(() => coordinates.evaluate((input) => input === document.activeElement)).toBe(true);
    expect(await button('Enregistrer').isDisabled()).toBe(true);
    expect(await axeViolations(page())).toEqual([]);

    const { x, y } = FREE_CELL;
    const name = `Position ${x},${y}`;
    await coordinates.fill(`${x},${y}`);
    expect(await textbox('Nom').getAttribute('placeholder')).toBe(name);
    expect(await sheet().locator('.form__preview code').textContent()).toMatch(new RegExp(`/travel ${x},${y}$`));
    await button('Enregistrer').click();

    await expect.poll(() => notice().textContent()).toContain(`${name} ajoutée aux favoris`);
    await expect.poll(async () => (await customs()).length).toBe(1);
    const [stored] = await customs();
    expect(stored).toMatchObject({ name, x, y, icon: 'flag', color: '#efb504' });
    const settings = await storedSettings(page());
    const profile = (settings?.profiles as { id: string; favorites: unknown[] }[]).find((p) => p.id === settings?.profile);
    expect(profile?.favorites).toContain(stored.id);
    expect(await sheet().locator('.row--position .row__name').allTextContents()).toEqual([name]);
  });

  test('editing the position renames it in place with its notice', async () => {
    await openPositions();
    await sheet().locator('.row--position').getByRole('button', { name: 'Modifier' }).click();
    expect(await sheet().getAttribute('aria-label')).toBe('Modifier la position');
    await textbox('Nom').fill('Atelier');
    await textbox('Nom').press('Enter');
    await expect.poll(() => notice().textContent()).toContain('Atelier enregistrée');
    await expect.poll(async () => (await customs()).map((custom) => custom.name)).toEqual(['Atelier']);
  });

  test('the colour code: #abc waits for Enter, #12345g is an error, #12345 changes nothing', async () => {
    await openPositions();
    await sheet().locator('.row--position').getByRole('button', { name: 'Modifier' }).click();
    const code = textbox('Code couleur');
    const pressedSwatch = () => sheet().locator('.color-swatch[aria-pressed="true"]').getAttribute('aria-label');
    expect(await pressedSwatch()).toBe('Ambre');

    await code.fill('#12345');
    expect(await sheet().getByText('Écris un code comme #efb504').count()).toBe(0);
    await code.fill('#12345g');
    expect(await sheet().getByText('Écris un code comme #efb504').count()).toBe(1);
    expect(await pressedSwatch()).toBe('Ambre');

    await code.fill('#abc');
    expect(await pressedSwatch()).toBe('Ambre');
    // Enter takes the colour and, save being possible, also saves the position.
    await code.press('Enter');
    await expect.poll(async () => (await customs())[0]?.color).toBe('#aabbcc');
    expect(await axeViolations(page())).toEqual([]);
  });

  test('Escape leaves the editor for the positions section, then closes the sheet', async () => {
    await openPositions();
    await button('Ajouter une position').click();
    await textbox('Coordonnées').fill('1,2');
    await page().keyboard.press('Escape');
    await sheet().getByRole('tab', { name: 'Positions' }).waitFor();
    expect(await sheet().getAttribute('aria-label')).toBe('Réglages');
    await page().keyboard.press('Escape');
    await sheet().waitFor({ state: 'detached' });
    expect(await customs()).toHaveLength(1);
  });

  test('deleting arms on the first click, disarms after 2.5 s, and deletes on two quick clicks', async () => {
    await openPositions();
    const remove = () => sheet().locator('.row--position .row__tool').last();
    await remove().click();
    expect(await remove().getAttribute('aria-label')).toBe('Confirmer : Supprimer Atelier');
    await expect.poll(() => remove().getAttribute('aria-label'), { timeout: 4000 }).toBe('Supprimer Atelier');
    await remove().click();
    await remove().click();
    await expect.poll(() => customs()).toEqual([]);
    expect(await notice().textContent()).toContain('Atelier supprimée');
    expect(await sheet().getByText('Aucune position pour l’instant.').count()).toBe(1);
  });
});

describe('correction editor', () => {
  test('moving an NPC stores the fix; moving it back to the catalog position removes it', async () => {
    const npc = NPC;
    await openPositions();
    await button('Corriger un PNJ').click();
    expect(await sheet().getAttribute('aria-label')).toBe('Corriger un PNJ');
    expect(await button('Enregistrer').isDisabled()).toBe(true);
    await textbox('PNJ à corriger').fill(`${npc.name} ${npc.id}`);
    await sheet().locator('.row--pick').filter({ hasText: npc.name }).first().click();
    expect(await textbox('Coordonnées').inputValue()).toBe(`${npc.x},${npc.y}`);
    expect(await axeViolations(page())).toEqual([]);

    await textbox('Coordonnées').fill(`${npc.x + 1},${npc.y}`);
    await button('Enregistrer').click();
    await expect.poll(() => notice().textContent()).toContain(`${npc.name} corrigé`);
    await expect.poll(async () => (await storedSettings(page()))?.fixes).toEqual({ [String(npc.id)]: { x: npc.x + 1, y: npc.y } });

    await sheet().getByRole('button', { name: 'Modifier la correction' }).click();
    expect(await sheet().getByRole('button', { name: 'Rétablir l’original' }).count()).toBe(1);
    await textbox('Coordonnées').fill(`${npc.x},${npc.y}`);
    await button('Enregistrer').click();
    await expect.poll(async () => (await storedSettings(page()))?.fixes).toEqual({});
  });
});
