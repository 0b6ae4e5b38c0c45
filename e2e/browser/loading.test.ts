import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import type { Simulator } from '../../tools/veltra-sim/simulator';
import { messagesFor } from '../../ui/settings/messages';
import { axeViolations } from './support/axe';
import type { BrowserSession } from './support/browser';
import { connectSimulator, openBrowser, openLauncher, stagePage, storeSettings, type Stage } from './support/harness';
import { repoRoot } from './support/page';

let stage: Stage;
let session: BrowserSession | null = null;
let simulator: Simulator | null = null;

beforeAll(async () => {
  stage = await stagePage();
});
afterEach(async () => {
  await session?.close();
  await simulator?.stop();
  session = null;
  simulator = null;
  stage.server.setUpstream(null);
});
afterAll(async () => {
  await stage?.close();
});

const title = (s: BrowserSession) => s.page.locator('.boot__title');

/** The overlay's smallest window. */
const SMALL_WINDOW = { width: 300, height: 220 };

/** Where a screenshot of a state is kept, to be looked at (not compared). */
async function screenshotPath(name: string): Promise<string> {
  const folder = join(repoRoot, 'build', 'screenshots');
  await mkdir(folder, { recursive: true });
  return join(folder, `${name}.png`);
}
const hint = (s: BrowserSession) => s.page.locator('.boot__hint');

describe('loading screen', () => {
  test('a first start shows the download progress, then the launcher', async () => {
    simulator = await connectSimulator(stage, { faults: { latencyMs: 15 } });
    session = await openBrowser(stage);
    await session.page.goto(stage.server.url);
    const bar = session.page.getByRole('progressbar', { name: 'Chargement des PNJ' });
    await bar.waitFor();
    await expect.poll(async () => Number(await bar.getAttribute('aria-valuenow')), { timeout: 30_000 }).toBeGreaterThan(0);
    await expect(title(session).textContent()).resolves.toMatch(/^Chargement des PNJ… \d+ %$/);
    expect(await axeViolations(session.page)).toEqual([]);
    await session.page.locator('.launcher input').waitFor({ timeout: 45_000 });
    expect(await session.page.locator('.boot').count()).toBe(0);
  });

  test.each(['fr', 'de'] as const)('%s: the bar is drawn as wide as the percentage the title shows, in every frame up to the launcher', async (language) => {
    simulator = await connectSimulator(stage, { faults: { latencyMs: 15 } });
    session = await openBrowser(stage, { viewport: SMALL_WINDOW });
    await storeSettings(session.page, stage, { language });
    await session.page.goto(stage.server.url);
    const bar = session.page.getByRole('progressbar', { name: messagesFor(language).loadingLabel });
    await expect.poll(async () => Number(await bar.getAttribute('aria-valuenow')), { timeout: 30_000 }).toBeGreaterThan(20);
    await session.page.screenshot({ path: await screenshotPath(`loading-${language}`) });
    // Read in each frame until the loading screen goes: the number shown beside the width drawn.
    const frames = await session.page.evaluate(
      () =>
        new Promise<{ shown: number; drawn: number }[]>((done) => {
          const frames: { shown: number; drawn: number }[] = [];
          const sample = () => {
            const bar = document.querySelector('.boot__bar');
            const fill = document.querySelector('.boot__fill');
            const title = document.querySelector('.boot__title')?.textContent ?? '';
            if (!bar || !fill) return done(frames);
            frames.push({
              shown: Number(/(\d+)\s%/.exec(title)?.[1]),
              drawn: (fill.getBoundingClientRect().width / bar.getBoundingClientRect().width) * 100,
            });
            requestAnimationFrame(sample);
          };
          requestAnimationFrame(sample);
        }),
    );
    expect(frames.length).toBeGreaterThan(10);
    // Only half a point apart is rounding; anything more is a bar running behind (or ahead of) its number.
    const gap = ({ shown, drawn }: { shown: number; drawn: number }) => Math.abs(shown - drawn);
    const worst = frames.reduce((a, b) => (gap(b) > gap(a) ? b : a));
    expect(gap(worst), `worst of ${frames.length} frames: ${JSON.stringify(worst)}`).toBeLessThanOrEqual(0.6);
    expect(frames.at(-1)!.shown).toBeGreaterThan(90);
  });

  test.each(['fr', 'de'] as const)('%s, offline: the retry button has the focus when the screen shows and after a failed retry, so Enter retries', async (language) => {
    const t = messagesFor(language);
    session = await openBrowser(stage, { viewport: SMALL_WINDOW });
    const page = session.page;
    await storeSettings(page, stage, { language });
    let versionAsked = 0;
    page.on('request', (request) => {
      if (new URL(request.url()).pathname === '/api/version') versionAsked += 1;
    });
    await page.goto(stage.server.url);
    const retry = page.getByRole('button', { name: t.retry });
    const retryFocused = () => retry.evaluate((button) => button === document.activeElement);
    await retry.waitFor({ timeout: 20_000 });
    expect(await retryFocused()).toBe(true);

    // Still offline: Enter starts an attempt, which fails, and the focus is back on the button.
    const asked = versionAsked;
    await page.keyboard.press('Enter');
    await expect.poll(() => versionAsked).toBeGreaterThan(asked);
    await retry.waitFor({ timeout: 20_000 });
    expect(await title(session).textContent()).toBe(t.offlineTitle);
    expect(await retryFocused()).toBe(true);
    expect(await axeViolations(page)).toEqual([]);
    await page.screenshot({ path: await screenshotPath(`offline-${language}`) });

    simulator = await connectSimulator(stage);
    await page.keyboard.press('Enter');
    await page.locator('.launcher input').waitFor({ timeout: 45_000 });
  });

  test('an API announcing far too many pages shows the "pages" hint with the count', async () => {
    simulator = await connectSimulator(stage, { faults: { hugeTotals: true } });
    session = await openBrowser(stage);
    await session.page.goto(stage.server.url);
    await expect.poll(() => hint(session!).textContent(), { timeout: 20_000 }).toMatch(
      /^VeltraDB annonce \d+ pages de données au lieu d’environ 300 : chargement interrompu\.$/,
    );
    expect(await title(session).textContent()).toBe('Connexion requise');
  });

  test('an API that never answers shows the "timeout" hint', async () => {
    simulator = await connectSimulator(stage, { faults: { rules: [{ kind: 'hang', ms: 120_000 }] } });
    session = await openBrowser(stage);
    await session.page.clock.install();
    await session.page.goto(stage.server.url);
    await session.page.locator('.boot__title').waitFor();
    // Three attempts of 15 s with their back-off, on the page's own clock.
    for (let i = 0; i < 8; i += 1) await session.page.clock.runFor(8_000);
    await expect.poll(() => hint(session!).textContent(), { timeout: 20_000 }).toBe(
      'VeltraDB ne répond pas : réessayez dans quelques minutes.',
    );
  });

  test.each([
    ['a gzip bomb on the version (1 GiB once decoded)', { kind: 'gzipBomb', pathPrefix: '/version' }],
    ['an HTML page with status 200 for every request', { kind: 'html' }],
  ] as const)('%s shows the "unreadable" hint, not the time-out or the offline one', async (_, rule) => {
    simulator = await connectSimulator(stage, { faults: { rules: [rule] } });
    session = await openBrowser(stage);
    await session.page.goto(stage.server.url);
    await expect.poll(() => hint(session!).textContent(), { timeout: 30_000 }).toBe(
      'La réponse de VeltraDB est illisible : réessayez dans quelques minutes.',
    );
    expect(await title(session).textContent()).toBe('Connexion requise');
  });

  test('the stored theme, header style and language already show on the loading screen', async () => {
    session = await openBrowser(stage);
    await storeSettings(session.page, stage, { theme: 'morvhal', header: 'block', language: 'de' });
    await session.page.goto(stage.server.url);
    const overlay = session.page.locator('.overlay');
    await expect.poll(() => title(session!).textContent(), { timeout: 20_000 }).toBe('Verbindung erforderlich');
    expect(await overlay.getAttribute('data-theme')).toBe('morvhal');
    expect(await overlay.getAttribute('data-header')).toBe('block');
    expect(await session.page.locator('.pbar').evaluate((el) => getComputedStyle(el).backgroundImage)).toBe('none');
    expect(await session.page.locator('.pbar').evaluate((el) => getComputedStyle(el).backgroundColor)).toBe('rgb(42, 42, 42)');

    simulator = await connectSimulator(stage);
    await openLauncher(session.page, stage);
    expect(await overlay.getAttribute('data-theme')).toBe('morvhal');
    expect(await overlay.getAttribute('data-header')).toBe('block');
  });
});
