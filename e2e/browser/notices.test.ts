// The notices of the main view in the overlay's smallest window: the update notice beside a copy's
// confirmation, how much of the tiles they leave, and notices that follow a change of language.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { LANGUAGE_NAMES, type Language } from '../../ui/settings/language';
import { messagesFor } from '../../ui/settings/messages';
import { axeViolations } from './support/axe';
import type { BrowserSession } from './support/browser';
import { installFakeShell, type ShellSetup } from './support/fakeShell';
import { openBrowser, openLauncher, stagePage, type Stage } from './support/harness';
import { repoRoot } from './support/page';

const SMALL_WINDOW = { width: 300, height: 220 };
const SCREENSHOTS = join(repoRoot, 'build', 'screenshots');
const FORGERON = BROWSER_WORLD.npcs.find((npc) => npc.id === 103)!.names.fr;

let stage: Stage;
let session: BrowserSession | null = null;

beforeAll(async () => {
  stage = await stagePage();
  await mkdir(SCREENSHOTS, { recursive: true });
});
afterEach(async () => {
  await session?.close();
  session = null;
});
afterAll(async () => {
  await stage?.close();
});

async function openInShell(setup: Partial<ShellSetup>): Promise<Page> {
  session = await openBrowser(stage, { viewport: SMALL_WINDOW });
  await installFakeShell(session, { world: BROWSER_WORLD, settings: null, update: null, ...setup });
  await openLauncher(session.page, stage);
  return session.page;
}

const notice = (page: Page, id: string) => page.locator(`.notice[data-notice="${id}"]`);

/** The first tile copied by a click, as a player does; its confirmation shows beside the update notice. */
async function copyFirstTile(page: Page): Promise<void> {
  await page.locator('.launcher__prompt input').fill(FORGERON);
  await page.locator('#launcher-tiles [role="option"]').first().click();
  await notice(page, 'pnj').waitFor();
}

/** How many lines the element's text is drawn on. */
function linesOf(page: Page, selector: string): Promise<number> {
  return page.locator(selector).evaluate((element) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size;
  });
}

/** The tiles' area and the part of it the notices above it leave uncovered, in pixels of height. */
function tileAreaLeft(page: Page): Promise<{ area: number; left: number }> {
  return page.evaluate(() => {
    const area = document.querySelector('.ptiles')!.getBoundingClientRect();
    const tops = [...document.querySelectorAll('.notice')].map((n) => n.getBoundingClientRect().top);
    const coveredFrom = Math.min(area.bottom, ...tops);
    return { area: Math.round(area.height), left: Math.round(coveredFrom - area.top) };
  });
}

describe('the update notice in a 300 × 220 window', () => {
  test.each<[Language, boolean, string, string]>([
    ['fr', true, 'Version 3.0.0 prête', 'Redémarrer'],
    ['fr', false, 'Version 3.0.0 disponible', 'Télécharger'],
    ['en', false, 'Version 3.0.0 available', 'Download'],
    ['de', true, 'Version 3.0.0 bereit', 'Neu starten'],
    ['de', false, 'Version 3.0.0 verfügbar', 'Herunterladen'],
    ['es', false, 'Versión 3.0.0 disponible', 'Descargar'],
  ])('%s, installed %s: "%s" on one line with "%s", and with a copy notice the tiles keep most of their height', async (language, installed, text, button) => {
    const page = await openInShell({ settings: { language }, update: { version: '3.0.0', installed } });
    const update = notice(page, 'update');
    await update.waitFor();
    expect(await update.locator('.notice__body').textContent()).toBe(text);
    expect(await update.getByRole('button', { name: button }).count()).toBe(1);
    await copyFirstTile(page);
    await page.mouse.move(150, 60);
    if (installed) await page.screenshot({ path: join(SCREENSHOTS, `notices-update-copy-${language}.png`) });
    expect(await linesOf(page, '.notice[data-notice="update"] .notice__body')).toBe(1);
    expect(await linesOf(page, '.notice[data-notice="update"] .notice__action')).toBe(1);
    const { area, left } = await tileAreaLeft(page);
    expect(left / area, `${left} of ${area} px left`).toBeGreaterThanOrEqual(0.7);
    expect(await axeViolations(page)).toEqual([]);
  });
});

describe('the update notice dismissed', () => {
  test('stays away for the rest of the session, through a change of language, and is back at the next start', async () => {
    const page = await openInShell({ update: { version: '3.0.0', installed: true } });
    const update = notice(page, 'update');
    await update.waitFor();
    await update.locator('.notice__close').click();
    await expect.poll(() => update.count()).toBe(0);
    await chooseLanguage(page, 'fr', 'de');
    await copyFirstTile(page);
    await page.waitForTimeout(500);
    expect(await update.count()).toBe(0);

    // The shell starts again from the settings it was set up with, in French.
    await page.reload();
    await update.waitFor({ timeout: 20_000 });
    expect(await update.locator('.notice__body').textContent()).toBe('Version 3.0.0 prête');
  });
});

/** Picks a language in the settings sheet with the pointer, then closes the sheet. */
async function chooseLanguage(page: Page, from: Language, to: Language): Promise<void> {
  const t = messagesFor(from);
  await page.getByRole('button', { name: t.settings, exact: true }).click();
  const sheet = page.locator('.psheet');
  await sheet.getByRole('button', { name: new RegExp(t.language) }).click();
  await page.getByRole('option', { name: LANGUAGE_NAMES[to] }).click();
  await sheet.getByRole('button', { name: messagesFor(to).closeSettings }).click();
  await sheet.waitFor({ state: 'detached' });
}

describe('notices shown when the language changes', () => {
  const de = messagesFor('de');

  test('the update notice and the one about unreadable settings are read in the new language, button included', async () => {
    const kept = '/home/ana/.config/net.pnjveltra.overlay/settings.damaged-20261217-055619.json';
    const page = await openInShell({ update: { version: '3.0.0', installed: true }, damaged: [kept] });
    await notice(page, 'update').waitFor();
    await notice(page, 'damaged').waitFor();
    await chooseLanguage(page, 'fr', 'de');
    await expect.poll(() => notice(page, 'update').locator('.notice__body').textContent()).toBe(de.updateInstalled({ version: '3.0.0' }));
    expect(await notice(page, 'update').getByRole('button', { name: de.restartToUpdate }).count()).toBe(1);
    expect(await notice(page, 'damaged').locator('.notice__body').textContent()).toBe(de.settingsDamaged + kept);
    expect(await axeViolations(page)).toEqual([]);
  });

  test('a confirmation raised just before the change is read in the new language', async () => {
    const page = await openInShell({});
    await page.locator('.launcher__prompt input').fill(FORGERON);
    await page.locator('#launcher-tiles .ptile__act').first().click();
    const confirmation = notice(page, 'pnj');
    await confirmation.waitFor();
    expect(await confirmation.locator('.notice__body').textContent()).toBe(`${FORGERON} ajouté aux favoris`);
    // The pointer rests on the notice, which holds it, while the keyboard changes the language.
    await confirmation.hover();
    await page.getByRole('button', { name: 'Réglages', exact: true }).press('Enter');
    const language = page.locator('.psheet').getByRole('button', { name: /Langue/ });
    await language.press('Enter');
    await page.getByRole('option', { name: 'Français' }).waitFor();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await expect.poll(() => confirmation.locator('.notice__body').textContent()).toBe(de.favoriteAdded({ name: FORGERON }));
  });
});
