import type { Locator } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { accessibleDescription, axeViolations } from './support/axe';
import { overlayForFile, storedSettings } from './support/harness';

const FREE_CELL = { x: 4, y: -18 };
const ONDINE = BROWSER_WORLD.npcs.find((npc) => npc.id === 104)!;
const NPC = { id: ONDINE.id, name: ONDINE.names.fr, ...ONDINE.positions[0] };

const overlay = overlayForFile({ world: BROWSER_WORLD });
const page = () => overlay().session.page;
const sheet = () => page().locator('.psheet');
const notice = () => page().locator('.notice').first();
// Tooltips are for the eye: assistive technology reads their text as their trigger's description.
const tooltip = () => page().getByRole('tooltip', { includeHidden: true });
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

  test.each([
    ['the keyboard', 'keyboard'],
    ['the mouse', 'mouse'],
  ])('a delete button armed from %s tells to click again at once', async (_case, hand) => {
    await openPositions();
    const remove = sheet().locator('.row--position .row__tool').last();
    if (hand === 'keyboard') {
      await page().mouse.move(0, 0);
      await remove.focus();
      await page().keyboard.press('Enter');
    } else {
      await remove.click();
    }
    expect(await remove.getAttribute('aria-label')).toBe('Confirmer : Supprimer Atelier');
    await expect.poll(() => tooltip().textContent()).toBe('Cliquer encore pour confirmer');
    expect(await accessibleDescription(page(), '.row--position .row__tool.is-armed')).toBe('Cliquer encore pour confirmer');
    expect(await axeViolations(page())).toEqual([]);
    await expect.poll(() => remove.getAttribute('aria-label'), { timeout: 4000 }).toBe('Supprimer Atelier');
  });

  describe('focus rings', () => {
    const PRIMARY = 'rgb(236, 236, 242)';
    const ACCENT = 'rgb(228, 243, 63)';
    const ringOf = (element: Locator) =>
      element.evaluate((node) => {
        const style = getComputedStyle(node);
        return style.outlineStyle === 'none' ? 'none' : `${style.outlineWidth} ${style.outlineStyle} ${style.outlineColor}`;
      });
    /** Focus by the keyboard: the element before it takes the focus, then Tab. */
    const tabInto = async (element: Locator) => {
      await element.evaluate((node) => {
        const all = [...document.querySelectorAll<HTMLElement>('button, input, [tabindex="0"]')].filter((candidate) => candidate.tabIndex >= 0);
        all[all.indexOf(node as HTMLElement) - 1].focus();
      });
      await page().keyboard.press('Tab');
      expect(await element.evaluate((node) => node === document.activeElement)).toBe(true);
    };

    test('coloured choices take a ring in the primary text colour, from the keyboard only', async () => {
      await openPositions();
      const zaapToggle = sheet().locator('.row--position .zaap-toggle');
      await tabInto(zaapToggle);
      expect(await ringOf(zaapToggle)).toBe(`2px solid ${PRIMARY}`);

      await sheet().locator('.row--position').getByRole('button', { name: 'Modifier' }).click();
      try {
        for (const choices of [sheet().locator('.icon-choice'), sheet().locator('.color-swatch')]) {
          await tabInto(choices.nth(3));
          expect(await ringOf(choices.nth(3))).toBe(`2px solid ${PRIMARY}`);
          await choices.nth(5).click();
          expect(await ringOf(choices.nth(5))).toBe('none');
        }
      } finally {
        await button('Annuler').click();
      }
    });

    test('a text field clicked with the mouse shows no ring; reached by Tab it shows the accent one', async () => {
      await openPositions();
      await sheet().locator('.row--position').getByRole('button', { name: 'Modifier' }).click();
      try {
        const name = textbox('Nom');
        await name.click();
        expect(await ringOf(name)).toBe('none');
        await tabInto(name);
        expect(await ringOf(name)).toBe(`2px solid ${ACCENT}`);
        expect(await axeViolations(page())).toEqual([]);
      } finally {
        await button('Annuler').click();
      }
    });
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
  test('without a chosen NPC it shows only the NPC picker, the preview hint and the actions, coordinates kept or not', async () => {
    await openPositions();
    await button('Corriger un PNJ').click();
    await textbox('PNJ à corriger').fill(`${NPC.name} ${NPC.id}`);
    await sheet().locator('.row--pick').filter({ hasText: NPC.name }).first().click();
    expect(await textbox('Coordonnées').inputValue()).toBe(`${NPC.x},${NPC.y}`);
    try {
      // "Changer" forgets the NPC but keeps the coordinates typed for it.
      await button('Changer').click();
      const form = sheet().locator('form.pane--form');
      expect(await form.evaluate((element) => [...element.children].map((child) => child.className))).toEqual([
        'npc-picker',
        'form__preview',
        'form__actions',
      ]);
      expect(await sheet().locator('.form__preview').textContent()).toBe('Indique des coordonnées pour voir la commande copiée.');
      expect(await button('Enregistrer').isDisabled()).toBe(true);
      expect(await axeViolations(page())).toEqual([]);
    } finally {
      await button('Annuler').click();
    }
  });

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
