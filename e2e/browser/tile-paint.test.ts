// Every kind of tile, in a dark and a light theme, at the overlay's default size, compared pixel by
// pixel with images of the same scenes taken from an earlier stylesheet (tile-paint-references/,
// made by its make.sh). A cheaper way of drawing a tile must give the pixels it gave.
//
// With PNJ_TILE_REFERENCES=write the test writes those images instead of comparing, from the page
// in PNJ_TILE_PAGE (a built page folder) when set, else from this tree's page.
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Simulator } from '../../tools/veltra-sim/simulator';
import { axeViolations } from './support/axe';
import type { BrowserSession } from './support/browser';
import { connectSimulator, openBrowser, openLauncher, stagePage, storeSettings, type Stage } from './support/harness';
import { repoRoot } from './support/page';
import { BLANK_PATH, servePage } from './support/server';

const REFERENCES = resolve(repoRoot, 'e2e/browser/tile-paint-references');
const writing = process.env.PNJ_TILE_REFERENCES === 'write';
const SIZE = { width: 300, height: 220 };
const PORTRAITS = '/cached_renderer/';

// The darkest theme with the tinted tiles, and the lightest with the plain ones.
const THEMES = [
  { theme: 'morvhal', header: 'banner' },
  { theme: 'thalassine', header: 'block' },
] as const;

// An own position, so a place-icon tile is among the favourites.
const OWN_POSITION = { id: 'c1', kind: 'position', name: 'Atelier', x: 4, y: -18, icon: 'house', color: '#d4873c', zaap: null };
const FAVORITES = ['c1', 1, 2, 4, 5, 6, 7, 9, 11, 13, 14];

interface Scene {
  name: string;
  /** Favourites shown with the query empty, or the results of this query. */
  query: string;
  portraits: 'served' | 'refused';
  /** Arrow keys pressed in the search field once the tiles are there. */
  keys?: string[];
  /** Copies the first tile and holds its flash at its strongest. */
  flash?: boolean;
}

const SCENES: Scene[] = [
  // Portraits, an own position's map, the digits, the second tile selected.
  { name: 'favourites', query: '', portraits: 'served', keys: ['ArrowRight'] },
  // Zaaps' maps, the first selected.
  { name: 'zaaps', query: 'zaap', portraits: 'served', keys: ['ArrowRight', 'ArrowLeft'] },
  // Names shared by many NPCs at several positions: what tells each apart.
  { name: 'same-name', query: 'ermite', portraits: 'served' },
  // No portraits: silhouettes over coordinates, one NPC with no position at all; the second selected.
  { name: 'silhouettes', query: 'desire', portraits: 'refused', keys: ['ArrowRight'] },
  // A search by coordinates.
  { name: 'coordinates', query: '4,-18', portraits: 'served' },
  { name: 'flash', query: '', portraits: 'served', flash: true },
];

let stage: Stage;
let simulator: Simulator;
let session: BrowserSession;
const page = (): Page => session.page;

beforeAll(async () => {
  const builtPage = process.env.PNJ_TILE_PAGE;
  if (builtPage) {
    const server = await servePage(resolve(builtPage));
    stage = { server, pageDir: builtPage, close: () => server.close() };
  } else stage = await stagePage();
  simulator = await connectSimulator(stage);
  session = await openBrowser(stage, { viewport: SIZE });
});

afterAll(async () => {
  await session?.close();
  await simulator?.stop();
  await stage?.close();
});

async function show(scene: Scene, look: (typeof THEMES)[number]): Promise<void> {
  await simulator.setFaults({ rules: scene.portraits === 'refused' ? [{ kind: 'status', status: 404, pathPrefix: PORTRAITS }] : [] });
  await page().goto(new URL(BLANK_PATH, stage.server.url).href);
  await storeSettings(page(), stage, {
    language: 'fr',
    theme: look.theme,
    header: look.header,
    profiles: [{ id: 'p1', name: 'Principal', favorites: FAVORITES }],
    profile: 'p1',
    customs: [OWN_POSITION],
  });
  await openLauncher(page(), stage);
  // The pointer stays off the tiles, so no hover look or tooltip; the copy's notice would lie over them.
  await page().mouse.move(SIZE.width - 1, 1);
  await page().addStyleTag({ content: '.notices { visibility: hidden !important; }' });
  const field = page().locator('.launcher input');
  if (scene.query) await field.fill(scene.query);
  await page().locator('#launcher-tiles [role="option"]').first().waitFor();
  await expect.poll(() => page().locator('#launcher-tiles img.portrait--loading').count(), { timeout: 30_000 }).toBe(0);
  for (const key of scene.keys ?? []) await field.press(key);
  if (scene.flash) {
    await field.press('Enter');
    const name = page().locator('.ptile.is-flashing .ptile__name');
    await name.waitFor();
    // Started again and held at its strongest, as on a slow machine the flash may be over already.
    await name.evaluate((element) => {
      const tile = element.closest<HTMLElement>('.ptile')!;
      tile.classList.remove('is-flashing');
      void tile.offsetWidth;
      tile.classList.add('is-flashing');
      for (const animation of element.getAnimations().filter((animation) => animation instanceof CSSAnimation)) {
        const effect = animation.effect as KeyframeEffect;
        const height = effect.getKeyframes().find((frame) => frame.computedOffset > 0 && frame.computedOffset < 1)!;
        animation.pause();
        animation.currentTime = height.computedOffset * Number(effect.getComputedTiming().duration);
      }
    });
  }
  await settle();
}

/** Waits until every transition and animation has ended, but a held one. */
async function settle(): Promise<void> {
  await page().evaluate(async () => {
    const frames = () => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
    await frames();
    await Promise.all(document.getAnimations().filter((animation) => animation.playState === 'running').map((animation) => animation.finished));
    await frames();
  });
}

// Redrawn effects (the pre-blurred shadow picture instead of a blur, the fade laid over the map
// instead of a mask) land within 3 levels of 255 of what the blur and the mask gave, from rounding in
// 8-bit compositing; a handful of shadow corner pixels land up to 9 levels off, where a tile sits at
// half a pixel and the picture is drawn at whole ones. Losing the shadow alone moves hundreds of pixels
// by 5 to 9 levels, any change of colour or size far more.
const TOLERANCE = 4;
const STRAYS_ALLOWED = 12;
const STRAY_LIMIT = 16;

interface Difference {
  size: string;
  referenceSize: string;
  beyondTolerance: number;
  largest: number;
}

/** Compares two PNG pictures channel by channel, in the browser, which decodes them as it shows them. */
function comparePictures(reference: Buffer, picture: Buffer): Promise<Difference> {
  return page().evaluate(
    async ({ reference, picture, tolerance }) => {
      const pixels = async (base64: string) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d')!;
        context.drawImage(bitmap, 0, 0);
        return { size: `${bitmap.width}×${bitmap.height}`, data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
      };
      const [want, got] = await Promise.all([pixels(reference), pixels(picture)]);
      let beyondTolerance = 0;
      let largest = 0;
      if (want.size === got.size) {
        for (let i = 0; i < want.data.length; i += 4) {
          let pixel = 0;
          for (let c = 0; c < 4; c++) pixel = Math.max(pixel, Math.abs(want.data[i + c] - got.data[i + c]));
          largest = Math.max(largest, pixel);
          if (pixel > tolerance) beyondTolerance++;
        }
      }
      return { size: got.size, referenceSize: want.size, beyondTolerance, largest };
    },
    { reference: reference.toString('base64'), picture: picture.toString('base64'), tolerance: TOLERANCE },
  );
}

describe.each(THEMES)('tiles in the $theme theme', (look) => {
  test.each(SCENES)('look as they did: $name', async (scene) => {
    await show(scene, look);
    const grid = (await page().locator('#launcher-tiles').boundingBox())!;
    const picture = await page().screenshot({ clip: grid, animations: 'allow', caret: 'initial' });
    const file = `${scene.name}-${look.theme}.png`;
    if (writing) {
      await mkdir(REFERENCES, { recursive: true });
      await writeFile(resolve(REFERENCES, file), picture);
      return;
    }
    const shotFolder = resolve(repoRoot, 'build', 'screenshots');
    await mkdir(shotFolder, { recursive: true });
    await writeFile(resolve(shotFolder, `tile-paint-${file}`), picture);
    const difference = await comparePictures(await readFile(resolve(REFERENCES, file)), picture);
    expect(difference.size).toEqual(difference.referenceSize);
    const account = `${difference.beyondTolerance} pixels differ by more than ${TOLERANCE} levels, the largest by ${difference.largest}`;
    expect(difference.beyondTolerance, account).toBeLessThanOrEqual(STRAYS_ALLOWED);
    expect(difference.largest, account).toBeLessThanOrEqual(STRAY_LIMIT);
    expect(await axeViolations(page())).toEqual([]);
  });
});

test('a portrait that arrives after its tile shows dimmed at once, starting no transition', async () => {
  await show({ name: 'arriving', query: '', portraits: 'served' }, THEMES[0]);
  await simulator.setFaults({ rules: [{ kind: 'hang', ms: 800, pathPrefix: PORTRAITS }] });
  await page().evaluate(() => {
    const started: string[] = [];
    (window as unknown as { faceTransitions: string[] }).faceTransitions = started;
    document.addEventListener('transitionrun', (event) => {
      if ((event.target as Element).closest('.ptile')) started.push(event.propertyName);
    });
  });
  // Portraits this page has not shown yet: each tile waits for its own.
  await page().locator('.launcher input').fill('ermite');
  await expect.poll(() => page().locator('#launcher-tiles img.portrait--loading').count()).toBeGreaterThan(0);
  await expect.poll(() => page().locator('#launcher-tiles img.portrait--loading').count(), { timeout: 30_000 }).toBe(0);
  expect(await page().locator('#launcher-tiles img.ptile__face').count()).toBeGreaterThan(0);
  expect(await page().evaluate(() => (window as unknown as { faceTransitions: string[] }).faceTransitions)).toEqual([]);
  await simulator.setFaults({ rules: [] });
});
