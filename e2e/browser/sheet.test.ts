import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { LANGUAGES, type Language } from '../../ui/settings/language';
import { messagesFor } from '../../ui/settings/messages';
import { BROWSER_WORLD } from '../../ui/views/editors/browserWorld';
import { axeViolations } from './support/axe';
import type { BrowserSession } from './support/browser';
import { repoRoot } from './support/page';
import { openLauncher, overlayForFile, SETTINGS_KEY, storedSettings, storeSettings } from './support/harness';

/** Counts the settings writes, to see the store coalesce a dragged slider into one. */
async function countSettingsWrites(session: BrowserSession): Promise<void> {
  await session.context.addInitScript((key) => {
    const write = Storage.prototype.setItem;
    (window as unknown as { settingsWrites: number }).settingsWrites = 0;
    Storage.prototype.setItem = function (name: string, value: string) {
      if (name === key) (window as unknown as { settingsWrites: number }).settingsWrites += 1;
      return write.call(this, name, value);
    };
  }, SETTINGS_KEY);
}

const overlay = overlayForFile({ world: BROWSER_WORLD, prepare: countSettingsWrites });
const page = () => overlay().session.page;
const sheet = () => page().locator('.psheet');
const tab = (name: string) => sheet().getByRole('tab', { name });
const settingsWrites = () => page().evaluate(() => (window as unknown as { settingsWrites: number }).settingsWrites);

async function openSheet() {
  if ((await sheet().count()) === 0) await page().getByRole('button', { name: 'Réglages', exact: true }).click();
  await sheet().waitFor();
}

async function closeSheet() {
  if ((await sheet().count()) === 0) return;
  await sheet().getByRole('button', { name: 'Fermer les réglages' }).click();
  await sheet().waitFor({ state: 'detached' });
}

describe('settings sheet', () => {
  test('opens on the look section, named "Réglages", with the effective language selected and the version', async () => {
    await openSheet();
    expect(await sheet().getAttribute('role')).toBe('dialog');
    expect(await sheet().getAttribute('aria-label')).toBe('Réglages');
    expect(await tab('Apparence').getAttribute('aria-selected')).toBe('true');
    expect((await storedSettings(page()))?.language).toBeNull();
    expect(await sheet().getByRole('button', { name: /Langue/ }).textContent()).toContain('Français');
    expect(await sheet().locator('.plook__version').textContent()).toBe('PNJ Veltra 2.9.0');
    expect(await axeViolations(page())).toEqual([]);
  });

  test('pointing at a theme card previews only its name; a click applies it', async () => {
    await openSheet();
    const heading = sheet().locator('.plook__label--value');
    const before = await page().locator('.overlay').getAttribute('data-theme');
    const morvhal = sheet().locator('.theme-card').filter({ has: page().getByRole('radio', { name: 'Morvhal' }) });
    await morvhal.hover();
    await expect.poll(() => heading.textContent()).toContain('Morvhal');
    expect(await page().locator('.overlay').getAttribute('data-theme')).toBe(before);
    await morvhal.click();
    await expect.poll(() => page().locator('.overlay').getAttribute('data-theme')).toBe('morvhal');
    await sheet().locator('.plook__version').hover();
    await expect.poll(() => heading.textContent()).toContain('Morvhal');
  });

  test('a theme card reached by the keyboard is ringed in the primary text colour', async () => {
    await openSheet();
    await sheet().getByRole('button', { name: /Langue/ }).focus();
    await page().keyboard.press('Tab');
    const card = sheet().locator('.theme-card[data-focus-visible]');
    expect(await card.count()).toBe(1);
    expect(await card.evaluate((node) => `${getComputedStyle(node).outlineWidth} ${getComputedStyle(node).outlineColor}`))
      .toBe('2px rgb(236, 236, 242)');
  });

  test('dragging the opacity slider from 100 to 30 follows it live and writes the settings once', async () => {
    await openSheet();
    await page().waitForTimeout(400);
    const writesBefore = await settingsWrites();
    // The drag runs inside the page, at a hand's pace rather than the test driver's.
    await page().evaluate(async () => {
      const thumb = document.querySelector('.plook__thumb') as HTMLElement;
      const track = (document.querySelector('.plook__range') as HTMLElement).getBoundingClientRect();
      const from = thumb.getBoundingClientRect();
      const y = from.top + from.height / 2;
      const pointer = (type: string, x: number) =>
        new PointerEvent(type, { bubbles: true, cancelable: true, composed: true, pointerId: 1, pointerType: 'mouse', isPrimary: true, button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: y });
      thumb.dispatchEvent(pointer('pointerdown', from.left + from.width / 2));
      for (let step = 1; step <= 20; step += 1) {
        await new Promise((frame) => requestAnimationFrame(frame));
        thumb.dispatchEvent(pointer('pointermove', track.right - (track.width + 40) * (step / 20)));
      }
      thumb.dispatchEvent(pointer('pointerup', track.left - 40));
    });
    expect(await sheet().locator('.plook__value').textContent()).toBe('30 %');
    await expect.poll(async () => (await storedSettings(page()))?.opacity).toBe(0.3);
    await page().waitForTimeout(400);
    expect((await settingsWrites()) - writesBefore).toBe(1);
  });

  test('the zaap section: preview, default switch and anti lag committed as whole numbers 1 to 5', async () => {
    await openSheet();
    await tab('Zaap').click();
    const preview = sheet().locator('.pchat code');
    expect(await preview.textContent()).toBe('/zaap 5,-18;/zaap 5,-18;/travel 4,-16');
    const antiLag = sheet().getByRole('textbox', { name: 'Anti lag' });
    await antiLag.fill('9');
    await antiLag.press('Enter');
    await expect.poll(() => preview.textContent()).toBe('/zaap 5,-18;'.repeat(5) + '/travel 4,-16');
    expect(await antiLag.inputValue()).toBe('5');
    await antiLag.fill('3');
    await antiLag.press('Tab');
    await expect.poll(() => preview.textContent()).toBe('/zaap 5,-18;'.repeat(3) + '/travel 4,-16');
    await sheet().locator('.switch').filter({ has: page().getByRole('switch', { name: 'Passer par le zaap' }) }).click();
    await expect.poll(() => preview.textContent()).toBe('/travel 4,-16');
    await expect.poll(async () => (await storedSettings(page()))?.antiLag).toBe(3);
    expect(await axeViolations(page())).toEqual([]);
  });

  test('the reset button appears once an NPC zaap is ticked on a tile, and clears those choices', async () => {
    await openSheet();
    await tab('Zaap').click();
    const reset = () => sheet().getByRole('button', { name: 'Remettre tous les PNJ sur ce réglage' });
    expect(await reset().count()).toBe(0);
    await closeSheet();

    await page().locator('.launcher input').fill('Forgeron Tullio');
    const zaapButton = page().locator('#launcher-tiles .ptile__act--zaap').first();
    const pressedBefore = await zaapButton.getAttribute('aria-pressed');
    await zaapButton.click();
    await expect.poll(async () => Object.keys(((await storedSettings(page()))?.zaapOn ?? {}) as object).length).toBe(1);
    // The tile's own button shows the choice it just made.
    await expect.poll(() => zaapButton.getAttribute('aria-pressed')).toBe(pressedBefore === 'true' ? 'false' : 'true');

    await openSheet();
    await tab('Zaap').click();
    await reset().click();
    await expect.poll(() => page().locator('.notice').first().textContent()).toContain('Tous les PNJ suivent le réglage par défaut');
    expect(await reset().count()).toBe(0);
    await expect.poll(async () => (await storedSettings(page()))?.zaapOn).toEqual({});
  });

  test('the positions and profiles sections pass the accessibility check', async () => {
    await openSheet();
    await tab('Positions').click();
    expect(await sheet().getByText('Aucune position pour l’instant.').count()).toBe(1);
    expect(await axeViolations(page())).toEqual([]);
    await tab('Profils').click();
    await sheet().locator('.plist').waitFor();
    expect(await axeViolations(page())).toEqual([]);
  });

  test.each([
    ['240 px wide shows icon-only tabs', { width: 240, height: 480 }, 0, true],
    ['300 px high hides the leads and hints', { width: 360, height: 300 }, 1, false],
  ])('a sheet %s', async (_name, viewport, tabLabels, leadsShown) => {
    await page().setViewportSize(viewport);
    try {
      await openSheet();
      await tab('Zaap').click();
      await expect.poll(() => sheet().locator('.psheet__tab-label').count()).toBe(tabLabels);
      expect(await sheet().locator('.psec__lead').first().isVisible()).toBe(leadsShown);
      expect(await sheet().locator('.pchat__caption').isVisible()).toBe(leadsShown);
    } finally {
      await page().setViewportSize({ width: 360, height: 480 });
    }
  });

  test.each(LANGUAGES.map((language) => [language]))(
    'at 300 × 220 in %s every row label fits its column, clear of its control, and the value clear of the slider thumb',
    async (language: Language) => {
      const t = messagesFor(language);
      try {
        await page().setViewportSize({ width: 300, height: 220 });
        await storeSettings(page(), overlay().stage, { language, opacity: 1 });
        await openLauncher(page(), overlay().stage);
        await page().getByRole('button', { name: t.settings, exact: true }).click();
        await sheet().waitFor();

        const look = await rowLabels(page(), '.plook');
        expect(look.map(({ text }) => text)).toEqual([t.language, t.banner, t.opacity]);
        expectClear(look);
        // One column for every label, so the controls still line up, wherever the longest label ends.
        expect(new Set(look.map(({ column }) => Math.round(column.right))).size).toBe(1);
        const value = sheet().locator('.plook__value');
        expect(await value.textContent()).toBe(t.percent({ n: 100 }));
        expect(await gapBetween(page(), '.plook__thumb', '.plook__value')).toBeGreaterThanOrEqual(2);
        expect(await axeViolations(page())).toEqual([]);
        await shoot(`sheet-look-${language}`);

        // At 30 % the thumb sits at the start of its track, beside the label.
        await sheet().getByRole('slider').focus();
        await page().keyboard.press('Home');
        await expect.poll(() => value.textContent()).toBe(t.percent({ n: 30 }));
        expect(await gapBetween(page(), '.plook__opacity .plook__label', '.plook__thumb')).toBeGreaterThanOrEqual(2);

        await tab(t.sections.zaap).click();
        const zaap = await rowLabels(page(), '.psec');
        expect(zaap.map(({ text }) => text)).toEqual([t.antiLag]);
        expectClear(zaap);
        expect(await axeViolations(page())).toEqual([]);
      } finally {
        await page().setViewportSize({ width: 360, height: 480 });
        await storeSettings(page(), overlay().stage, {});
        await openLauncher(page(), overlay().stage);
      }
    },
  );
});

interface Box {
  left: number;
  right: number;
}
interface RowLabel {
  text: string;
  /** Where the label's letters are drawn. */
  letters: Box;
  /** The label's own box: its column. */
  column: Box;
  /** The control the label names, the next thing in its row. */
  control: Box;
}

/** The labels of the rows of the section shown, each with its column and its control. */
function rowLabels(on: Page, section: string): Promise<RowLabel[]> {
  return on.evaluate((selector) => {
    const span = (rect: DOMRect) => ({ left: rect.left, right: rect.right });
    // The first next element that is drawn (the kit leaves a template beside some controls).
    const control = (label: Element) => {
      let next = label.nextElementSibling;
      while (next && next.getBoundingClientRect().width === 0) next = next.nextElementSibling;
      if (!next) throw new Error(`no control beside ${label.textContent}`);
      return next;
    };
    const shown = document.querySelector(`.psheet ${selector}`);
    return [...(shown?.querySelectorAll('.plook__label:not(.plook__label--value)') ?? [])].map((label) => {
      const range = document.createRange();
      range.selectNodeContents(label);
      return {
        text: label.textContent ?? '',
        letters: span(range.getBoundingClientRect()),
        column: span(label.getBoundingClientRect()),
        control: span(control(label).getBoundingClientRect()),
      };
    });
  }, section);
}

function expectClear(labels: RowLabel[]): void {
  for (const { text, letters, column, control } of labels) {
    expect(letters.left, text).toBeGreaterThanOrEqual(column.left - 0.5);
    expect(letters.right, text).toBeLessThanOrEqual(column.right + 0.5);
    expect(control.left - letters.right, `${text} to its control`).toBeGreaterThanOrEqual(4);
  }
}

/** Pixels from what the first selector draws (text, or box with its ring) to the letters of the second. */
function gapBetween(on: Page, before: string, after: string): Promise<number> {
  return on.evaluate(
    ([first, second]) => {
      const drawn = (selector: string) => {
        const element = document.querySelector(`.psheet ${selector}`)!;
        const range = document.createRange();
        range.selectNodeContents(element);
        const box = element.childElementCount === 0 && element.textContent ? range.getBoundingClientRect() : element.getBoundingClientRect();
        // A box shadow spread (the thumb's ring) is drawn outside the box.
        const ring = Math.max(0, ...[...getComputedStyle(element).boxShadow.matchAll(/(-?[\d.]+)px\s+(-?[\d.]+)px\s+(-?[\d.]+)px\s+(-?[\d.]+)px/g)].map((m) => Number(m[4])));
        return { left: box.left - ring, right: box.right + ring };
      };
      return drawn(second).left - drawn(first).right;
    },
    [before, after] as const,
  );
}

async function shoot(name: string): Promise<void> {
  const folder = resolve(repoRoot, 'build', 'screenshots');
  await mkdir(folder, { recursive: true });
  await page().screenshot({ path: resolve(folder, `${name}.png`) });
}
