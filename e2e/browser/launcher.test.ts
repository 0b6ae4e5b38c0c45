import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { describe, expect, test } from 'vitest';
import { axeViolations } from './support/axe';
import { repoRoot } from './support/page';
import { clipboardText, overlayForFile, storedSettings, storeSettings } from './support/harness';

const THEME_IDS = [
  'standard', 'castrelle', 'morvhal', 'tribute', 'goldsteel', 'belladone',
  'unicorn', 'emerald', 'thalassine', 'lintaro', 'rousquet',
];
const ROUTE = /^(\/zaap -?\d+,-?\d+;)*\/travel -?\d+,-?\d+$|^\/zaap -?\d+,-?\d+$/;

const overlay = overlayForFile();
const page = () => overlay().session.page;
const field = () => page().locator('.launcher input');
const tiles = () => page().locator('#launcher-tiles [role="option"]');
const notices = () => page().locator('.notice');

async function search(text: string): Promise<void> {
  await field().fill(text);
  await tiles().first().waitFor();
}

/** Favourite ids of the current profile as stored. */
async function storedFavorites(): Promise<unknown[]> {
  const settings = await storedSettings(page());
  const profiles = settings?.profiles as { id: string; favorites: unknown[] }[];
  return profiles.find((p) => p.id === settings?.profile)?.favorites ?? [];
}

describe('launcher', () => {
  test('typing selects the first result at once and Enter copies its route', async () => {
    await search('a');
    const first = tiles().first();
    expect(await first.getAttribute('class')).toContain('is-selected');
    expect(await field().getAttribute('aria-activedescendant')).toBe(await first.getAttribute('id'));
    await field().press('Enter');
    await expect.poll(() => clipboardText(page())).toMatch(ROUTE);
    const copied = await clipboardText(page());
    await expect.poll(() => notices().first().textContent()).toContain(copied);
    expect(await page().locator('.ptiles__sr').textContent()).toContain(copied);
  });

  test('Shift+Enter copies the name, and the notice says so', async () => {
    await search('a');
    const name = await tiles().first().locator('.ptile__name').textContent();
    await field().press('Shift+Enter');
    await expect.poll(() => clipboardText(page())).toBe(name);
    await expect.poll(() => notices().first().textContent()).toContain('Nom copié');
  });

  test('arrow keys move the selection through the grid', async () => {
    await search('a');
    await field().press('ArrowRight');
    expect(await tiles().nth(1).getAttribute('class')).toContain('is-selected');
    await field().press('ArrowLeft');
    expect(await tiles().nth(0).getAttribute('class')).toContain('is-selected');
  });

  test('Escape clears the query and shows the favourites again', async () => {
    await search('a');
    await field().press('Escape');
    expect(await field().inputValue()).toBe('');
    expect(await page().locator('#launcher-tiles').getAttribute('aria-label')).toBe('Favoris');
  });

  test('favourites: added from tiles, copied with digits, dragged into a new order that survives a reload', async () => {
    await search('a');
    const names: string[] = [];
    for (let i = 0; i < 3; i += 1) {
      const tile = tiles().nth(i);
      names.push((await tile.locator('.ptile__name').textContent()) ?? '');
      await tile.hover();
      await page().locator('.ptile-slot').nth(i).locator('.ptile__act').first().click();
    }
    await field().fill('');
    await expect.poll(() => tiles().count()).toBe(3);
    expect(await tiles().locator('.ptile__name').allTextContents()).toEqual(names);

    await field().press('2');
    await expect.poll(() => notices().first().textContent()).toMatch(ROUTE);
    await field().press('9');
    expect(await tiles().nth(2).getAttribute('aria-selected')).toBe('false');

    // The three additions are saved 250 ms after the last one.
    await expect.poll(async () => (await storedFavorites()).length).toBe(3);
    const before = await storedFavorites();
    const third = await tiles().nth(2).boundingBox();
    const first = await tiles().nth(0).boundingBox();
    await page().mouse.move(third!.x + third!.width / 2, third!.y + third!.height / 2);
    await page().mouse.down();
    await page().mouse.move(third!.x + third!.width / 2 - 10, third!.y + third!.height / 2, { steps: 3 });
    await page().mouse.move(first!.x + first!.width / 2, first!.y + first!.height / 2, { steps: 8 });
    expect(await page().locator('#launcher-tiles').getAttribute('class')).toContain('is-sorting');
    await page().mouse.up();
    const expected = [names[2], names[0], names[1]];
    await expect.poll(() => tiles().locator('.ptile__name').allTextContents()).toEqual(expected);
    await expect.poll(storedFavorites, { timeout: 3000 }).toEqual([before[2], before[0], before[1]]);

    await page().reload();
    await field().waitFor();
    await expect.poll(() => tiles().locator('.ptile__name').allTextContents()).toEqual(expected);
  });

  test('two quick copies leave one notice, the second', async () => {
    await search('a');
    await field().press('Shift+Enter');
    await field().press('ArrowRight');
    await field().press('Shift+Enter');
    await expect.poll(() => notices().count()).toBe(1);
    expect(await notices().first().textContent()).toContain('Nom copié');
    await expect.poll(() => clipboardText(page())).toBe(await tiles().nth(1).locator('.ptile__name').textContent());
  });

  test('the launcher with results and the open profile switcher pass the accessibility check', async () => {
    await search('a');
    expect(await axeViolations(page())).toEqual([]);
    await page().getByRole('button', { name: /^Profil .* : \d+ favori/ }).click();
    await page().getByRole('dialog', { name: 'Profils' }).waitFor();
    expect(await axeViolations(page())).toEqual([]);
    await field().press('Escape');
    await page().keyboard.press('Escape');
    await expect.poll(() => page().getByRole('dialog', { name: 'Profils' }).count()).toBe(0);
  });

  test('a copied tile held at the height of its flash passes the accessibility check', async () => {
    await search('a');
    await field().press('Shift+Enter');
    const name = page().locator('.ptile.is-flashing .ptile__name');
    await name.waitFor();
    // Where a check that starts within half a second of a copy finds it, depending on the machine's pace.
    // Started again here, as the flash may already be over on a slow machine.
    const held = await name.evaluate((element) => {
      const tile = element.closest<HTMLElement>('.ptile')!;
      tile.classList.remove('is-flashing');
      void tile.offsetWidth;
      tile.classList.add('is-flashing');
      // A colour transition from the copy's change of selection may still be running on a slow
      // machine: it is brought to its end, so only the flash is held.
      const running = element.getAnimations();
      running.filter((animation) => animation instanceof CSSTransition).forEach((transition) => transition.finish());
      for (const animation of running.filter((animation) => animation instanceof CSSAnimation)) {
        const effect = animation.effect as KeyframeEffect;
        const height = effect.getKeyframes().find((frame) => frame.computedOffset > 0 && frame.computedOffset < 1);
        animation.pause();
        animation.currentTime = (height?.computedOffset ?? 0) * Number(effect.getComputedTiming().duration);
      }
      return running.map((animation) =>
        animation instanceof CSSAnimation ? `animation ${animation.animationName}` : `transition ${(animation as CSSTransition).transitionProperty}`,
      );
    });
    expect(held.filter((animation) => animation.startsWith('animation'))).toEqual(['animation tile-flash']);
    expect(await axeViolations(page())).toEqual([]);
    await name.evaluate((element) => element.getAnimations().forEach((animation) => animation.finish()));
  });

  test('a new profile from the switcher is named "Profil 2", opens for renaming and becomes active', async () => {
    await page().getByRole('button', { name: /^Profil .* : \d+ favori/ }).click();
    await page().getByRole('button', { name: 'Nouveau' }).click();
    const rename = page().getByRole('textbox', { name: 'Nom du profil' });
    expect(await rename.inputValue()).toBe('Profil 2');
    await rename.fill('Donjons');
    await rename.press('Enter');
    await expect.poll(() => page().locator('.pcard.is-active .pcard__name').textContent()).toBe('Donjons');
    await page().keyboard.press('Escape');
    expect(await page().getByRole('button', { name: 'Profil Donjons : 0 favori' }).count()).toBe(1);
  });
});

describe('screenshots', () => {
  test('the launcher in every theme and both header styles', async () => {
    const folder = resolve(repoRoot, 'build', 'screenshots');
    await mkdir(folder, { recursive: true });
    for (const theme of THEME_IDS) {
      for (const header of ['banner', 'block']) {
        const settings = (await storedSettings(page())) ?? {};
        await storeSettings(page(), overlay().stage, { ...settings, theme, header });
        await page().goto(overlay().stage.server.url);
        await field().waitFor();
        await field().fill('a');
        await tiles().first().waitFor();
        await page().locator('.overlay').evaluate((el) => void (el as HTMLElement).offsetWidth);
        await page().screenshot({ path: resolve(folder, `launcher-${theme}-${header}.png`) });
        expect(await page().locator('.overlay').getAttribute('data-theme')).toBe(theme);
      }
    }
  }, 600_000);
});
