// Keystroke to painted results in the page: the launcher over the simulator's full catalog,
// 20 queries typed one character at a time, timed from the key's input to the second animation frame
// after it (the frame that shows the new results); with 20 favourites on the launcher, the real
// case, and with none. A browser page has no floor here: the goals are set on the overlay's own web
// view against its floor (launcher-start).
import { expect, it, vi } from 'vitest';
import { openLauncher, overlayForFile, storeSettings } from '../e2e/browser/support/harness';
import { emptyCase, FAVORITE_COUNT, favoriteCase, type FavoriteCase } from './support/favoriteSettings';
import { median, percentile } from './support/stats';
import { benchQueries as queries } from './support/queries';

const overlay = overlayForFile();


// The overlay's window at its default size, and a larger one that shows most of the 50 results.
const windows = [
  { width: 300, height: 220 },
  { width: 360, height: 480 },
];

/** Runs inside the page: the catalog the browser host stored after its download, or null before. */
function storedCatalogInPage(): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open('pnj-veltra');
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      if (!database.objectStoreNames.contains('catalog')) return (database.close(), resolve(null));
      const reading = database.transaction('catalog').objectStore('catalog').get('current');
      reading.onsuccess = () => (database.close(), resolve(reading.result ?? null));
      reading.onerror = () => reject(reading.error);
    };
  });
}

it('keystroke to painted results, with 20 favourites and with none', async () => {
  const { session, stage } = overlay();
  const { page } = session;
  const stored = await vi.waitFor(
    async () => (await page.evaluate(storedCatalogInPage)) ?? Promise.reject(new Error('the downloaded catalog is not stored yet')),
    { timeout: 90_000, interval: 500 },
  );
  const favorites = favoriteCase(stored);
  const cases: [string, FavoriteCase][] = [
    [`${FAVORITE_COUNT} favourites (${favorites.description})`, favorites],
    ['no favourite', emptyCase],
  ];
  for (const [name, staged] of cases) {
    await storeSettings(page, stage, staged.settings);
    await openLauncher(page, stage);
    // A run that shows other tiles than the case's measures the wrong thing.
    await expect.poll(() => page.locator('.launcher [role="listbox"] [role="option"]').count(), { timeout: 30_000 }).toBe(staged.tiles);
    const field = page.locator('.launcher__prompt input');
    await page.evaluate(() => {
      const timings: number[] = [];
      (window as unknown as { __keyTimings: number[] }).__keyTimings = timings;
      window.addEventListener(
        'beforeinput',
        (event) => {
          // Only typed characters: clearing the field between queries is no keystroke.
          if (event.inputType !== 'insertText') return;
          const start = performance.now();
          requestAnimationFrame(() => requestAnimationFrame(() => timings.push(performance.now() - start)));
        },
        true,
      );
    });
    for (const size of windows) {
      await page.setViewportSize(size);
      await page.evaluate(() => (window as unknown as { __keyTimings: number[] }).__keyTimings.splice(0));
      for (const query of queries) {
        await field.fill('');
        for (const character of query) {
          await field.pressSequentially(character);
          await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        }
      }
      const timings = await page.evaluate(() => (window as unknown as { __keyTimings: number[] }).__keyTimings.slice());
      expect(timings.length).toBe(queries.reduce((keys, query) => keys + [...query].length, 0));
      console.log(
        `keystroke to painted results with ${name} in a ${size.width} × ${size.height} window: ${timings.length} keys over ${queries.length} queries, median ${median(timings).toFixed(1)} ms, p99 ${percentile(timings, 0.99).toFixed(1)} ms (no goal in a browser: see the web view's)`,
      );
    }
  }
}, 600_000);
