// What each costly tile rule adds to a keystroke: the launcher over the simulator's full catalog,
// the keystroke bench's queries typed one character at a time, once with the stylesheet as it is and
// once with each rule turned off in turn (an extra style sheet that overrides it), in interleaved
// rounds. Two figures per key: key to painted (the input to the second animation frame after it) and
// the engine's own paint and raster time, read from its trace. A rule's share is what turning it off
// saves, as a part of the stylesheet's figure in the same round.
import type { CDPSession, Page } from 'playwright-core';
import { expect, it } from 'vitest';
import { overlayForFile } from '../e2e/browser/support/harness';
import { median } from './support/stats';
import { benchQueries as queries } from './support/queries';

const overlay = overlayForFile();
const rounds = Number(process.env.PNJ_BENCH_ROUNDS ?? 3);
const windowSize = { width: 360, height: 480 };

// Each costly rule, turned off in whichever form the stylesheet draws it.
const RULES: Record<string, string> = {
  'portrait filter': '.ptile .portrait { filter: none !important; }',
  'tile shadow': '.ptile { box-shadow: none !important; border-image: none !important; }',
  // The squares alone, with neither the mask nor a layer fading them.
  'map grid fade': `.ptile__squares {
    -webkit-mask-image: none !important;
    mask-image: none !important;
    background-image:
      linear-gradient(to right, var(--gap-line) 0 1px, transparent 1px calc(100% - 1px), var(--gap-line) calc(100% - 1px)),
      linear-gradient(to bottom, var(--gap-line) 0 1px, transparent 1px calc(100% - 1px), var(--gap-line) calc(100% - 1px)),
      linear-gradient(var(--map-square), var(--map-square)) !important;
    background-size: var(--tile-cell) var(--tile-cell), var(--tile-cell) var(--tile-cell), 100% 100% !important;
  }`,
  'map squares (gradients)': '.ptile__squares { background: none !important; }',
  'coordinate grid lines (gradients)': '.ptile__coords { background-image: none !important; }',
  transitions: '.ptile, .ptile * { transition: none !important; }',
  opacity: '.ptile *:not(.portrait--loading) { opacity: 1 !important; }',
  'translucent labels': '.ptile__name, .ptile__act, .ptile__digit, .ptile__detail, .ptile__coords { background-color: #000 !important; }',
};
const EVERYTHING = 'every rule above';
// The tile rules as they were before they were drawn the cheaper way (a blurred shadow, a mask fading
// the map grid, the silhouette at opacity 0.07), so both are measured in the same run.
const EARLIER = 'earlier tile rules';
const EARLIER_RULES = `
  .ptile { border-image: none !important; box-shadow: 0 1px 3px #00000038, inset 0 1px #ffffff08 !important; }
  .ptile--icon .ptile__squares {
    background-image:
      linear-gradient(to right, var(--gap-line) 0 1px, transparent 1px calc(100% - 1px), var(--gap-line) calc(100% - 1px)),
      linear-gradient(to bottom, var(--gap-line) 0 1px, transparent 1px calc(100% - 1px), var(--gap-line) calc(100% - 1px)),
      linear-gradient(var(--map-square), var(--map-square)) !important;
    background-size: var(--tile-cell) var(--tile-cell), var(--tile-cell) var(--tile-cell), 100% 100% !important;
    -webkit-mask-image: radial-gradient(farthest-side, #000 35%, transparent 95%) !important;
    mask-image: radial-gradient(farthest-side, #000 35%, transparent 95%) !important;
  }
  .ptile--missing .ptile__face { color: var(--color-text-primary) !important; opacity: 0.07 !important; }`;
const variants = ['stylesheet', EARLIER, ...Object.keys(RULES), EVERYTHING];

function overrideOf(variant: string): string {
  if (variant === 'stylesheet') return '';
  if (variant === EVERYTHING) return Object.values(RULES).join('\n');
  if (variant === EARLIER) return EARLIER_RULES;
  return RULES[variant];
}

// Trace events that are the engine painting: recording the paint on the page's thread, then rastering
// it on the compositor's workers (events nested in these, such as an image's paint, are inside them).
const RECORD_EVENTS = new Set(['Paint', 'UpdateLayerTree', 'Layerize']);
const RASTER_EVENTS = new Set(['RasterTask', 'ImageDecodeTask']);

interface TraceEvent {
  name: string;
  ph: string;
  dur?: number;
}

interface Paint {
  record: number;
  raster: number;
}

async function traced(cdp: CDPSession, work: () => Promise<void>): Promise<Paint> {
  await cdp.send('Tracing.start', {
    transferMode: 'ReturnAsStream',
    traceConfig: { includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'cc', 'blink'] },
  });
  await work();
  const complete = new Promise<string>((done) => cdp.once('Tracing.tracingComplete', (event) => done(event.stream!)));
  await cdp.send('Tracing.end');
  const stream = await complete;
  let text = '';
  for (;;) {
    const chunk = await cdp.send('IO.read', { handle: stream });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString() : chunk.data;
    if (chunk.eof) break;
  }
  await cdp.send('IO.close', { handle: stream });
  const parsed = JSON.parse(text) as { traceEvents?: TraceEvent[] } | TraceEvent[];
  const events = Array.isArray(parsed) ? parsed : (parsed.traceEvents ?? []);
  const paint = { record: 0, raster: 0 };
  for (const event of events) {
    if (event.ph !== 'X') continue;
    if (RECORD_EVENTS.has(event.name)) paint.record += (event.dur ?? 0) / 1000;
    else if (RASTER_EVENTS.has(event.name)) paint.raster += (event.dur ?? 0) / 1000;
  }
  return paint;
}

/** Types every query with this override in place; gives each key's time to painted and the paint per key. */
async function typeQueries(page: Page, cdp: CDPSession, override: string): Promise<{ keys: number[]; paintPerKey: Paint }> {
  let keys: number[] = [];
  const paint = await traced(cdp, async () => {
    // Typed by the page itself: a round trip to the test per key would cost more than the key.
    keys = await page.evaluate(
      async ({ css, queries }) => {
        let sheet = document.getElementById('tile-paint-override');
        if (!sheet) {
          sheet = document.createElement('style');
          sheet.id = 'tile-paint-override';
          document.head.append(sheet);
        }
        sheet.textContent = css;
        const field = document.querySelector<HTMLInputElement>('.launcher input')!;
        const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
        const frames = () => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
        const type = (value: string) => {
          setValue.call(field, value);
          field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText' }));
        };
        const timings: number[] = [];
        for (const query of queries) {
          type('');
          await frames();
          for (let end = 1; end <= query.length; end++) {
            const start = performance.now();
            type(query.slice(0, end));
            await frames();
            timings.push(performance.now() - start);
          }
        }
        return timings;
      },
      { css: override, queries },
    );
  });
  return { keys, paintPerKey: { record: paint.record / keys.length, raster: paint.raster / keys.length } };
}

it('share of each costly tile rule in a keystroke', async () => {
  const { page, context } = overlay().session;
  await page.setViewportSize(windowSize);
  const cdp = await context.newCDPSession(page);
  // Once through, so every variant meets the same decoded portraits.
  await typeQueries(page, cdp, '');
  await page.waitForFunction(() => document.querySelectorAll('#launcher-tiles img.portrait--loading').length === 0, undefined, { timeout: 60_000 });

  const keys = new Map<string, number[]>(variants.map((variant) => [variant, []]));
  const paints = new Map<string, Paint[]>(variants.map((variant) => [variant, []]));
  for (let round = 0; round < rounds; round++) {
    // A different order each round, so drift over the run falls on every variant alike.
    const order = variants.map((_, i) => variants[(i + round) % variants.length]);
    for (const variant of order) {
      const started = performance.now();
      const measured = await typeQueries(page, cdp, overrideOf(variant));
      console.log(`round ${round + 1}, ${variant}: ${measured.keys.length} keys in ${((performance.now() - started) / 1000).toFixed(0)} s`);
      keys.get(variant)!.push(...measured.keys);
      paints.get(variant)!.push(measured.paintPerKey);
    }
  }

  const figures = (variant: string) => {
    const paint = paints.get(variant)!;
    return {
      key: median(keys.get(variant)!),
      record: median(paint.map((p) => p.record)),
      raster: median(paint.map((p) => p.raster)),
      paint: median(paint.map((p) => p.record + p.raster)),
    };
  };
  const base = figures('stylesheet');
  expect(base.key).toBeGreaterThan(0);
  const ms = (value: number) => value.toFixed(1).padStart(5);
  const share = (value: number, of: number) => `${(((of - value) / of) * 100).toFixed(0).padStart(3)} %`;
  console.log(
    `tile rules in a keystroke, ${windowSize.width} × ${windowSize.height} window, ${rounds} rounds of ${queries.length} queries; ` +
      `with the stylesheet: key to painted median ${ms(base.key)} ms, per key paint recorded ${ms(base.record)} ms + rastered ${ms(base.raster)} ms`,
  );
  const earlier = figures(EARLIER);
  console.log(
    `  the earlier tile rules: key ${ms(earlier.key)} ms, paint ${ms(earlier.paint)} ms per key; ` +
      `the stylesheet's paint is ${(base.paint / earlier.paint).toFixed(2)}× theirs, its key to painted ${(base.key / earlier.key).toFixed(2)}×`,
  );
  for (const variant of [...Object.keys(RULES), EVERYTHING]) {
    const figure = figures(variant);
    console.log(
      `  without ${variant.padEnd(34)} key ${ms(figure.key)} ms (share ${share(figure.key, base.key)}), ` +
        `paint ${ms(figure.paint)} ms (share ${share(figure.paint, base.paint)}: recorded ${share(figure.record, base.record)}, rastered ${share(figure.raster, base.raster)})`,
    );
  }
}, 3_600_000);
