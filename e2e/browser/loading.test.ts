import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import type { Simulator } from '../../tools/veltra-sim/simulator';
import { axeViolations } from './support/axe';
import type { BrowserSession } from './support/browser';
import { connectSimulator, openBrowser, openLauncher, stagePage, storeSettings, type Stage } from './support/harness';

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

  test('without network: "Connexion requise" and the offline hint; retry goes back to 0 %', async () => {
    session = await openBrowser(stage);
    await session.page.goto(stage.server.url);
    await expect.poll(() => title(session!).textContent(), { timeout: 20_000 }).toBe('Connexion requise');
    expect(await hint(session).textContent()).toBe(
      'La liste des PNJ se télécharge au premier lancement, puis reste disponible hors ligne.',
    );
    expect(await axeViolations(session.page)).toEqual([]);

    // A slow API keeps the retried attempt at its start long enough to be seen.
    simulator = await connectSimulator(stage, { faults: { latencyMs: 1500 } });
    await session.page.getByRole('button', { name: 'Réessayer' }).click();
    await expect.poll(() => title(session!).textContent()).toBe('Chargement des PNJ… 0 %');
    const bar = session.page.getByRole('progressbar');
    expect(await bar.getAttribute('aria-valuenow')).toBe('0');
    expect(await session.page.locator('.boot__fill').evaluate((el) => (el as HTMLElement).style.width)).toBe('0%');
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
