// Keystroke to painted results in the page: the launcher over the simulator's full catalog,
// 20 queries typed one character at a time, timed from the key's input to the second animation frame
// after it (the frame that shows the new results).
import { expect, it } from 'vitest';
import { overlayForFile } from '../e2e/browser/support/harness';
import { median, percentile } from './support/stats';

const overlay = overlayForFile();
const queries = [
  'ga', 'mar', 'elodie', 'forgeron', 'astrub', 'amakna', "l'ancien", 'bonta', 'brakmar', 'zaap',
  '4,-18', '-2 5', '[10,-3]', 'pêcheur', 'garde', 'mineur', 'frigost', 'sufokia', 'otomaï', 'cania',
];


// The overlay's window at its default size, and a larger one that shows most of the 50 results.
const windows = [
  { width: 300, height: 220 },
  { width: 360, height: 480 },
];

it('keystroke to painted results', async () => {
  const { page } = overlay().session;
  const field = page.getByRole('textbox').first();
  await page.evaluate(() => {
    const timings: number[] = [];
    (window as unknown as { __keyTimings: number[] }).__keyTimings = timings;
    window.addEventListener(
      'beforeinput',
      () => {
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
    expect(timings.length).toBeGreaterThan(0);
    console.log(
      `keystroke to painted results in a ${size.width} × ${size.height} window: ${timings.length} keys over ${queries.length} queries, median ${median(timings).toFixed(1)} ms, p99 ${percentile(timings, 0.99).toFixed(1)} ms`,
    );
  }
});
