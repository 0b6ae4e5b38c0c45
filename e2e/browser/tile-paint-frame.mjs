// Draws ui/theme/tile-frame.png, the tile's shadows baked into one picture that the stylesheet lays
// around every tile as a nine-part border image, in place of a blur per tile: the browser draws the
// tile's shadows once, on a clear page, and the picture keeps exactly those pixels.
// Run from the repository, after changing the tile's shadows: node e2e/browser/tile-paint-frame.mjs
import { writeFile } from 'node:fs/promises';
import { chromium } from 'playwright-core';

// Must match .ptile's border-image in ui/theme/overlay.css.
const SHADOWS = '0 1px 3px #00000038, inset 0 1px #ffffff08';
const RADIUS = 6;
/** How far the outer shadow reaches beyond the tile: its blur and offset, with room to spare. */
const OUTSET = 5;
/** The tile drawn: wide enough that its straight edges, between the corners' slices, are plain. */
const SIDE = 40;

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run'], headless: true });
try {
  const page = await browser.newPage({ viewport: { width: 100, height: 100 }, deviceScaleFactor: 1 });
  await page.setContent(
    `<body style="margin:0;background:transparent">
       <div style="position:absolute;left:${OUTSET}px;top:${OUTSET}px;width:${SIDE}px;height:${SIDE}px;border-radius:${RADIUS}px;box-shadow:${SHADOWS}"></div>
     </body>`,
  );
  const side = SIDE + 2 * OUTSET;
  const picture = await page.screenshot({ clip: { x: 0, y: 0, width: side, height: side }, omitBackground: true });
  await writeFile(new URL('../../ui/theme/tile-frame.png', import.meta.url), picture);
} finally {
  await browser.close();
}
