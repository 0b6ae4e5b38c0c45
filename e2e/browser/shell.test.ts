import type { Locator } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { axeViolations } from './support/axe';
import { forgetShellCalls, installFakeShell, shellCalls, type ShellCall } from './support/fakeShell';
import { overlayForFile } from './support/harness';

const FORGERON = BROWSER_WORLD.npcs.find((npc) => npc.id === 103)!.names.fr;
/** Enough profiles for the switcher's panel to scroll. */
const PROFILES = Array.from({ length: 14 }, (_, i) => ({ id: `p${i + 1}`, name: `Profil ${i + 1}`, favorites: [] }));

const overlay = overlayForFile({
  world: BROWSER_WORLD,
  prepare: (session) =>
    installFakeShell(session, {
      world: BROWSER_WORLD,
      settings: { profiles: PROFILES, profile: 'p1' },
      update: { version: '3.0.0', installed: true },
    }),
});
const page = () => overlay().session.page;
const field = () => page().locator('.launcher__prompt input');
const panel = () => page().getByRole('dialog', { name: 'Profils' });
const sheet = () => page().locator('.psheet');
const drags = async () => (await shellCalls(page())).filter((call) => call.command === 'startDrag').length;

/** Whether the shell was first asked `first`, and after it `then`. */
function order(calls: ShellCall[], first: (call: ShellCall) => boolean, then: (call: ShellCall) => boolean): boolean {
  const a = calls.findIndex(first);
  const b = calls.findIndex(then);
  return a >= 0 && b > a;
}

/** A favourite toggled on a tile: a change the store saves only a moment later. */
async function toggleFavourite(): Promise<void> {
  await field().fill(FORGERON);
  await page().locator('#launcher-tiles .ptile__act').first().click();
}

const savesForgeron = (call: ShellCall) =>
  call.command === 'save_settings' && JSON.stringify(call.args?.settings).includes('"favorites":[103]');

describe('the header bar in the overlay shell', () => {
  type Press = () => Promise<void>;
  /** A press of the primary button at x, y inside the element (x "right": on its scroll bar). */
  const pressIn = (element: () => Locator, x: number | 'right', y: number): Press =>
    async () => {
      const box = (await element().boundingBox())!;
      await page().mouse.move(box.x + (x === 'right' ? box.width - 3 : x), box.y + y);
      await page().mouse.down();
      await page().mouse.up();
    };

  test.each<[string, number, 'launcher' | 'switcher' | 'editor', Press]>([
    ['the grip', 1, 'launcher', pressIn(() => page().locator('.launcher__grip'), 7, 8)],
    ['the search field', 0, 'launcher', pressIn(() => field(), 10, 8)],
    ['the minimise button', 0, 'launcher', pressIn(() => page().getByRole('button', { name: 'Réduire' }), 10, 10)],
    ['an empty corner of the open switcher panel', 0, 'switcher', pressIn(() => panel(), 2, 2)],
    ['the scroll bar of the open switcher panel', 0, 'switcher', pressIn(() => panel(), 'right', 30)],
    ['the title of the sheet’s bar', 1, 'editor', pressIn(() => sheet().locator('.pbar__title'), 30, 10)],
  ])('a press on %s asks for %i window drags', async (_case, expected, view, press) => {
    if (view === 'switcher') {
      await page().getByRole('button', { name: /^Profil Profil 1 : / }).click();
      await panel().waitFor();
      expect(await panel().evaluate((element) => element.scrollHeight > element.clientHeight)).toBe(true);
    } else if (view === 'editor') {
      await page().getByRole('button', { name: 'Réglages', exact: true }).click();
      await sheet().getByRole('tab', { name: 'Positions' }).click();
      await sheet().getByRole('button', { name: 'Ajouter une position' }).click();
    }
    await forgetShellCalls(page());
    await press();
    expect(await drags()).toBe(expected);
    if (view === 'switcher') expect(await panel().count()).toBe(1);
    while ((await panel().count()) > 0 || (await sheet().count()) > 0) await page().keyboard.press('Escape');
  });

  test('the close button writes the pending change before it asks to close', async () => {
    // A fresh start: the shell holds the settings it began with, no favourite.
    await page().reload();
    await field().waitFor();
    await toggleFavourite();
    await page().locator('.pbar__button--close').click();
    await expect.poll(async () => (await shellCalls(page())).some((call) => call.command === 'close_window')).toBe(true);
    expect(order(await shellCalls(page()), savesForgeron, (call) => call.command === 'close_window')).toBe(true);
  });
});

describe('the update notice', () => {
  test('its button writes the pending change, then restarts, and the notice stays', async () => {
    await page().reload();
    const notice = page().locator('.notice').filter({ hasText: 'Version 3.0.0 prête' });
    await notice.waitFor();
    expect(await axeViolations(page())).toEqual([]);
    await forgetShellCalls(page());
    await toggleFavourite();
    await notice.getByRole('button', { name: 'Redémarrer' }).click();
    await expect.poll(async () => (await shellCalls(page())).some((call) => call.command === 'restart_to_update')).toBe(true);
    expect(order(await shellCalls(page()), savesForgeron, (call) => call.command === 'restart_to_update')).toBe(true);
    expect(await notice.count()).toBe(1);
  });
});
