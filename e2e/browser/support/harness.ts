// One place that stages a browser test: page build, page server, simulator and browser.
import { rm } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { startSimulator, type Simulator, type SimulatorOptions } from '../../../tools/veltra-sim/simulator';
import type { Catalog } from '../../../ui/gamedata/catalog';
import { putCatalogInPage } from '../../../ui/views/editors/browserWorld';
import { launchBrowser, type BrowserSession, type LaunchOptions } from './browser';
import { buildPage } from './page';
import { BLANK_PATH, servePage, type PageServer } from './server';

export const SETTINGS_KEY = 'pnj-veltra-settings';

export interface Stage {
  server: PageServer;
  pageDir: string;
  close(): Promise<void>;
}

/** Builds the page and serves it; call once per test file. */
export async function stagePage(): Promise<Stage> {
  const pageDir = await buildPage();
  const server = await servePage(pageDir);
  return {
    server,
    pageDir,
    close: async () => {
      await server.close();
      await rm(pageDir, { recursive: true, force: true });
    },
  };
}

/** A private simulator (PNJ_SIM_BIN, else the repository's build) that the page server forwards to. */
export async function connectSimulator(stage: Stage, options: SimulatorOptions = {}): Promise<Simulator> {
  const simulator = await startSimulator(options);
  stage.server.setUpstream(`${simulator.baseUrl}/`);
  return simulator;
}

export async function openBrowser(stage: Stage, options: LaunchOptions = {}): Promise<BrowserSession> {
  return launchBrowser({ clipboardOrigin: stage.server.url.replace(/\/$/, ''), ...options });
}

/**
 * Stores a settings document before the page's own code runs on the next load. It is written from a
 * blank page of the overlay's origin: an overlay still running in the page would store its own
 * document over it as it goes (its pending save is written when the page is left).
 */
export async function storeSettings(page: Page, stage: Stage, settings: unknown): Promise<void> {
  const blank = new URL(BLANK_PATH, stage.server.url).href;
  if (page.url() !== blank) await page.goto(blank);
  await page.evaluate(([key, text]) => localStorage.setItem(key, text), [SETTINGS_KEY, JSON.stringify(settings)] as const);
}

export async function storedSettings(page: Page): Promise<Record<string, unknown> | null> {
  const text = await page.evaluate((key) => localStorage.getItem(key), SETTINGS_KEY);
  return text ? (JSON.parse(text) as Record<string, unknown>) : null;
}

/** Opens the overlay and waits for the launcher's search field. */
export async function openLauncher(page: Page, stage: Stage): Promise<void> {
  await page.goto(stage.server.url);
  await page.locator('.launcher input').waitFor({ timeout: 45_000 });
}

export async function clipboardText(page: Page): Promise<string> {
  return page.evaluate(() => navigator.clipboard.readText());
}

/** Keeps every text the page copies, in order, in `window.copies`. */
export async function recordCopies(session: BrowserSession): Promise<void> {
  await session.context.addInitScript(() => {
    const copies: string[] = [];
    (window as unknown as { copies: string[] }).copies = copies;
    const clipboard = navigator.clipboard;
    if (!clipboard) return;
    const write = clipboard.writeText.bind(clipboard);
    clipboard.writeText = (text: string) => {
      copies.push(text);
      return write(text);
    };
  });
}

/** Stores a world in the page origin's catalog database, from an empty page of that origin. */
async function seedWorld(page: Page, stage: Stage, world: Catalog): Promise<void> {
  const seedUrl = `${stage.server.url}seed-world`;
  await page.route(seedUrl, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>seed</title>' }));
  await page.goto(seedUrl);
  await page.evaluate(putCatalogInPage, world);
  await page.unroute(seedUrl);
}

export interface OverlayOptions {
  /** A world stored before the start; without one the page downloads the simulator's. */
  world?: Catalog;
  /** Runs on the fresh browser before any page of the origin is opened. */
  prepare?: (session: BrowserSession) => Promise<void>;
}

export interface Overlay {
  stage: Stage;
  simulator: Simulator;
  session: BrowserSession;
  close(): Promise<void>;
}

/** Stages the page, a simulator and a browser, and opens the overlay on its launcher. */
async function openOverlay(options: OverlayOptions = {}): Promise<Overlay> {
  const opened: (() => Promise<void>)[] = [];
  const close = async () => {
    while (opened.length > 0) await opened.pop()!();
  };
  try {
    const stage = await stagePage();
    opened.push(() => stage.close());
    const simulator = await connectSimulator(stage);
    opened.push(() => simulator.stop());
    // A stored world that is current is kept instead of the simulator's download.
    if (options.world) await simulator.setVersion(options.world.version);
    const session = await openBrowser(stage);
    opened.push(() => session.close());
    await options.prepare?.(session);
    if (options.world) await seedWorld(session.page, stage, options.world);
    await openLauncher(session.page, stage);
    return { stage, simulator, session, close };
  } catch (error) {
    await close();
    throw error;
  }
}

/** The overlay of the calling test file: opened before its tests, closed after them; read it inside tests. */
export function overlayForFile(options: OverlayOptions = {}): () => Overlay {
  let overlay: Overlay | undefined;
  beforeAll(async () => {
    overlay = await openOverlay(options);
  });
  afterAll(async () => {
    await overlay?.close();
  });
  return () => {
    if (overlay === undefined) throw new Error('the overlay is read before it was opened');
    return overlay;
  };
}
