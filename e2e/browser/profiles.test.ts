import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, test } from 'vitest';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { accessibleDescription, axeViolations } from './support/axe';
import { repoRoot } from './support/page';
import { openLauncher, overlayForFile, storedSettings, storeSettings } from './support/harness';
import { BLANK_PATH } from './support/server';

interface StoredProfile {
  id: string;
  name: string;
  favorites: unknown[];
}

/** Three profiles; Donjons also holds an id the world does not know, which no count may include. */
const PROFILES: StoredProfile[] = [
  { id: 'p1', name: 'Principal', favorites: [103] },
  { id: 'p2', name: 'Donjons', favorites: [102, 104, 999] },
  { id: 'p3', name: 'Métiers', favorites: [] },
];

const overlay = overlayForFile({ world: BROWSER_WORLD });
const page = () => overlay().session.page;
const sheet = () => page().locator('.psheet');
const cards = () => sheet().locator('.pcard');
const cardNames = () => sheet().locator('.pcard__name').allTextContents();
const activeName = () => sheet().locator('.pcard.is-active .pcard__name').textContent();
const renameField = () => sheet().getByRole('textbox', { name: 'Nom du profil' });
// Tooltips are for the eye: assistive technology reads their text as their trigger's description.
const tooltip = () => page().getByRole('tooltip', { includeHidden: true });
const favoriteNames = () => page().locator('#launcher-tiles [role="option"] .ptile__name').allTextContents();

function cardNamed(name: string) {
  return cards().filter({ has: page().locator('.pcard__name', { hasText: new RegExp(`^${name}$`) }) });
}

/** The card's second tool, the cross; absent when the card is the last one. */
const crossOf = (name: string) => cardNamed(name).locator('.pcard__tool').nth(1);

async function stored(): Promise<{ profile: string; profiles: StoredProfile[] }> {
  const settings = await storedSettings(page());
  return { profile: settings?.profile as string, profiles: settings?.profiles as StoredProfile[] };
}

const storedNames = async () => (await stored()).profiles.map((profile) => profile.name);
const storedActiveName = async () => {
  const { profile, profiles } = await stored();
  return profiles.find((candidate) => candidate.id === profile)?.name;
};

/** A fresh overlay holding these profiles, with the given one active. */
async function startWithProfiles(profiles: StoredProfile[], activeId: string): Promise<void> {
  const { stage } = overlay();
  // Leaving the overlay first lets it write out whatever it still had pending.
  await page().goto(new URL(BLANK_PATH, stage.server.url).href);
  await storeSettings(page(), stage, { profiles, profile: activeId });
  await openLauncher(page(), stage);
}

/** A fresh overlay holding the three profiles, with the given one active. */
const startWith = (activeId: string) => startWithProfiles(PROFILES, activeId);

async function openProfiles(): Promise<void> {
  await page().getByRole('button', { name: 'Réglages', exact: true }).click();
  await sheet().getByRole('tab', { name: 'Profils' }).click();
  await sheet().locator('.plist').waitFor();
}

/** Waits until `ms` have passed since `since`, a clock reading taken in this process. */
async function waitSince(since: number, ms: number): Promise<void> {
  const left = since + ms - Date.now();
  if (left > 0) await page().waitForTimeout(left);
}

describe('profile list in the settings sheet', () => {
  beforeEach(async () => {
    await startWith('p1');
    await openProfiles();
  });

  test('shows every profile in stored order with its count and faces, the active one checked', async () => {
    expect(await sheet().locator('.psec__lead').textContent()).toBe(
      'Chaque profil garde ses propres favoris. Double-clic sur un nom pour le renommer.',
    );
    expect(await cardNames()).toEqual(['Principal', 'Donjons', 'Métiers']);
    expect(await sheet().locator('.pcard__count').allTextContents()).toEqual(['1', '2', '0']);
    expect(await activeName()).toBe('Principal');
    const radios = sheet().getByRole('radiogroup', { name: 'Profil actif' }).getByRole('radio');
    expect(await radios.evaluateAll((picks) => picks.map((pick) => pick.getAttribute('aria-checked'))))
      .toEqual(['true', 'false', 'false']);

    const faces = cardNamed('Donjons').locator('.pcard__face');
    expect(await faces.count()).toBe(6);
    expect(await faces.evaluateAll((slots) => slots.map((slot) => slot.classList.contains('is-empty'))))
      .toEqual([false, false, true, true, true, true]);
    for (const name of ['Principal', 'Donjons', 'Métiers']) {
      expect(await cardNamed(name).getByRole('button', { name: `Renommer ${name}`, exact: true }).count()).toBe(1);
      expect(await cardNamed(name).getByRole('button', { name: `Supprimer ${name}`, exact: true }).count()).toBe(1);
    }
    expect(await axeViolations(page())).toEqual([]);
  });

  describe('renaming', () => {
    test.each([
      ['a double click on the name, then Enter', 'double click', 'Donjons', '  Donjons du nord  ', 'Enter', 'Donjons du nord'],
      ['the pencil, then Tab leaving the field', 'pencil', 'Métiers', 'Artisans', 'Tab', 'Artisans'],
      ['blanks only give the default word', 'pencil', 'Métiers', '   ', 'Enter', 'Profil'],
      ['a click elsewhere leaves the field; typing stops at 24 characters', 'double click', 'Principal', 'Chasseuses de dragons noirs', 'click', 'Chasseuses de dragons no'],
    ])('%s', async (_case, opening, name, typed, ending, expected) => {
      if (opening === 'double click') await cardNamed(name).locator('.pcard__pick').dblclick();
      else await sheet().getByRole('button', { name: `Renommer ${name}`, exact: true }).click();

      const field = renameField();
      await field.waitFor();
      expect(await field.inputValue()).toBe(name);
      // The whole name is selected, so typing replaces it.
      expect(await field.evaluate((input: HTMLInputElement) => [input.selectionStart, input.selectionEnd])).toEqual([0, name.length]);
      expect(await field.evaluate((input) => input === document.activeElement)).toBe(true);
      await page().keyboard.type(typed);

      if (ending === 'Enter') await field.press('Enter');
      else if (ending === 'Tab') await field.press('Tab');
      else await sheet().locator('.psec__lead').click();

      await field.waitFor({ state: 'detached' });
      const names = PROFILES.map((profile) => (profile.name === name ? expected : profile.name));
      expect(await cardNames()).toEqual(names);
      await expect.poll(storedNames).toEqual(names);
      expect(await sheet().count()).toBe(1);
    });

    test('Escape keeps the old name and goes no further: the sheet stays open', async () => {
      await cardNamed('Donjons').locator('.pcard__pick').dblclick();
      await renameField().waitFor();
      await page().keyboard.type('Jamais');
      await page().keyboard.press('Escape');

      await renameField().waitFor({ state: 'detached' });
      expect(await cardNames()).toEqual(['Principal', 'Donjons', 'Métiers']);
      expect(await sheet().count()).toBe(1);
      expect(await sheet().getByRole('tab', { name: 'Profils' }).getAttribute('aria-selected')).toBe('true');
      // Past the store's save delay, nothing was renamed.
      await page().waitForTimeout(600);
      expect(await storedNames()).toEqual(['Principal', 'Donjons', 'Métiers']);

      // The focus is back on the card, whose tooltip a first Escape dismisses; the next closes the sheet.
      const pick = cardNamed('Donjons').locator('.pcard__pick');
      expect(await pick.evaluate((element) => element === document.activeElement)).toBe(true);
      await expect.poll(() => tooltip().textContent()).toBe('Profil actif');
      await page().keyboard.press('Escape');
      await tooltip().waitFor({ state: 'detached' });
      expect(await sheet().count()).toBe(1);
      await page().keyboard.press('Escape');
      await sheet().waitFor({ state: 'detached' });
    });

    test('the rename field passes the accessibility check', async () => {
      await sheet().getByRole('button', { name: 'Renommer Donjons', exact: true }).click();
      await renameField().waitFor();
      expect(await axeViolations(page())).toEqual([]);
    });
  });

  describe('deleting', () => {
    test('a first click arms the cross, which is still armed at 1 s, disarms by itself by 3 s, and then arms again', async () => {
      const cross = crossOf('Donjons');
      expect(await cross.getAttribute('aria-label')).toBe('Supprimer Donjons');
      expect(await cross.getAttribute('class')).not.toContain('is-armed');

      await cross.click();
      const armed = Date.now();
      expect(await cross.getAttribute('aria-label')).toBe('Confirmer la suppression de Donjons');
      expect(await cross.getAttribute('class')).toContain('is-armed');

      await waitSince(armed, 1000);
      expect(await cross.getAttribute('aria-label')).toBe('Confirmer la suppression de Donjons');
      expect(await cross.getAttribute('class')).toContain('is-armed');

      await waitSince(armed, 3000);
      expect(await cross.getAttribute('aria-label')).toBe('Supprimer Donjons');
      expect(await cross.getAttribute('class')).not.toContain('is-armed');

      // After disarming, a click arms again rather than deleting.
      await cross.click();
      expect(await cross.getAttribute('aria-label')).toBe('Confirmer la suppression de Donjons');
      expect(await cardNames()).toEqual(['Principal', 'Donjons', 'Métiers']);
      await page().waitForTimeout(600);
      expect(await storedNames()).toEqual(['Principal', 'Donjons', 'Métiers']);
    });

    test('while armed, the cross tells to click again', async () => {
      const cross = crossOf('Donjons');
      await cross.hover();
      await expect.poll(() => tooltip().textContent()).toBe('Supprimer');
      await cross.click();
      await expect.poll(() => tooltip().textContent()).toBe('Cliquer encore pour supprimer');
      // A press hides the tooltip; pointing again shows the armed one.
      await page().mouse.move(0, 0);
      await cross.hover();
      await expect.poll(() => tooltip().textContent()).toBe('Cliquer encore pour supprimer');
    });

    test('armed from the keyboard, the cross tells to click again at once', async () => {
      const cross = crossOf('Donjons');
      await page().mouse.move(0, 0);
      await cross.focus();
      await page().keyboard.press('Enter');
      expect(await cross.getAttribute('aria-label')).toBe('Confirmer la suppression de Donjons');
      await expect.poll(() => tooltip().textContent()).toBe('Cliquer encore pour supprimer');
      expect(await accessibleDescription(page(), '.pcard__tool.is-armed')).toBe('Cliquer encore pour supprimer');
      expect(await axeViolations(page())).toEqual([]);
      const folder = resolve(repoRoot, 'build', 'screenshots');
      await mkdir(folder, { recursive: true });
      await page().screenshot({ path: resolve(folder, 'armed-button.png') });
    });

    test.each([
      ['an inactive profile leaves the active one', 'p1', 'Donjons', 'Principal', ['Principal', 'Métiers']],
      ['the active middle profile makes the first remaining one active', 'p2', 'Donjons', 'Principal', ['Principal', 'Métiers']],
      ['the active first profile makes the new first one active', 'p1', 'Principal', 'Donjons', ['Donjons', 'Métiers']],
    ])('two quick clicks delete %s', async (_case, activeId, name, nextActive, remaining) => {
      if (activeId !== 'p1') {
        await startWith(activeId);
        await openProfiles();
      }
      await crossOf(name).click();
      await sheet().getByRole('button', { name: `Confirmer la suppression de ${name}`, exact: true }).click();

      await expect.poll(cardNames).toEqual(remaining);
      await expect.poll(() => page().locator('.notice').first().textContent()).toContain(`Profil ${name} supprimé`);
      expect(await activeName()).toBe(nextActive);
      expect(await cardNamed(nextActive).locator('.pcard__pick').getAttribute('aria-checked')).toBe('true');
      await expect.poll(storedNames).toEqual(remaining);
      expect(await storedActiveName()).toBe(nextActive);
    });

    test('the last profile offers no cross; adding one brings it back on both cards', async () => {
      for (const name of ['Donjons', 'Métiers']) {
        await crossOf(name).click();
        await sheet().getByRole('button', { name: `Confirmer la suppression de ${name}`, exact: true }).click();
        await cardNamed(name).waitFor({ state: 'detached' });
      }
      expect(await cardNames()).toEqual(['Principal']);
      expect(await cardNamed('Principal').locator('.pcard__tool').count()).toBe(1);
      expect(await sheet().getByRole('button', { name: /^Supprimer / }).count()).toBe(0);
      await expect.poll(storedNames).toEqual(['Principal']);

      await sheet().getByRole('button', { name: 'Nouveau profil' }).click();
      expect(await renameField().inputValue()).toBe('Profil 2');
      await renameField().press('Enter');
      await renameField().waitFor({ state: 'detached' });
      expect(await activeName()).toBe('Profil 2');
      expect(await sheet().getByRole('button', { name: /^Supprimer / }).evaluateAll((tools) => tools.map((tool) => tool.getAttribute('aria-label'))))
        .toEqual(['Supprimer Principal', 'Supprimer Profil 2']);
    });
  });

  test('of two profiles sharing an id, only the first is drawn current, and only the card pressed is renamed', async () => {
    await startWithProfiles([...PROFILES, { id: 'p2', name: 'Doublon', favorites: [] }], 'p2');
    await openProfiles();
    expect(await sheet().locator('.pcard.is-active .pcard__name').allTextContents()).toEqual(['Donjons']);
    const radios = sheet().getByRole('radiogroup', { name: 'Profil actif' }).getByRole('radio');
    expect(await radios.evaluateAll((picks) => picks.map((pick) => pick.getAttribute('aria-checked'))))
      .toEqual(['false', 'true', 'false', 'false']);
    await cardNamed('Doublon').locator('.pcard__pick').dblclick();
    await renameField().waitFor();
    expect(await renameField().count()).toBe(1);
    expect(await renameField().inputValue()).toBe('Doublon');
    expect(await axeViolations(page())).toEqual([]);
  });

  test('picking a card keeps the sheet open, and the launcher then shows that profile’s favourites', async () => {
    // The launcher beneath the sheet still lists the first profile's.
    expect(await favoriteNames()).toEqual(['Forgeron Tullio']);
    await cardNamed('Donjons').locator('.pcard__pick').click();
    await expect.poll(activeName).toBe('Donjons');
    expect(await cardNamed('Donjons').locator('.pcard__pick').getAttribute('aria-checked')).toBe('true');
    expect(await cardNamed('Principal').locator('.pcard__pick').getAttribute('aria-checked')).toBe('false');
    expect(await sheet().count()).toBe(1);
    await expect.poll(storedActiveName).toBe('Donjons');

    await sheet().getByRole('button', { name: 'Fermer les réglages' }).click();
    await sheet().waitFor({ state: 'detached' });
    await expect.poll(favoriteNames).toEqual(['Marchande Voyageuse', 'Pêcheuse Ondine']);
    expect(await page().getByRole('button', { name: 'Profil Donjons : 2 favoris', exact: true }).count()).toBe(1);
  });
});

describe('profile switcher in the header', () => {
  const switcherButton = () => page().getByRole('button', { name: /^Profil .* : \d+ favori/ });
  const panel = () => page().getByRole('dialog', { name: 'Profils' });
  const panelRename = () => panel().getByRole('textbox', { name: 'Nom du profil' });

  test.each([
    ['Enter', 'Enter', true],
    ['Tab', 'Tab', true],
    ['a press on the tiles below, which closes the panel', 'press tiles', false],
    ['a click in the search field, which closes the panel', 'press field', false],
  ])('a new profile named in the panel keeps its name when the field is left by %s', async (_case, ending, panelStays) => {
    await startWith('p1');
    await switcherButton().click();
    await panel().getByRole('button', { name: 'Nouveau' }).click();
    expect(await panelRename().inputValue()).toBe('Profil 4');
    await page().keyboard.type('Raids');

    if (ending === 'Enter' || ending === 'Tab') await page().keyboard.press(ending);
    else if (ending === 'press tiles') await page().locator('#launcher-tiles').click({ position: { x: 20, y: 200 } });
    else await page().locator('.launcher__prompt input').click();

    await panelRename().waitFor({ state: 'detached' });
    expect(await panel().count()).toBe(panelStays ? 1 : 0);
    await expect.poll(storedNames).toEqual(['Principal', 'Donjons', 'Métiers', 'Raids']);
    expect(await storedActiveName()).toBe('Raids');
    expect(await page().getByRole('button', { name: 'Profil Raids : 0 favori', exact: true }).count()).toBe(1);
  });

  test('Escape in the panel’s field keeps the default name and leaves the panel open', async () => {
    await startWith('p1');
    await switcherButton().click();
    await panel().getByRole('button', { name: 'Nouveau' }).click();
    await page().keyboard.type('Jamais');
    await page().keyboard.press('Escape');
    await panelRename().waitFor({ state: 'detached' });
    expect(await panel().count()).toBe(1);
    await expect.poll(storedNames).toEqual(['Principal', 'Donjons', 'Métiers', 'Profil 4']);
  });
});
