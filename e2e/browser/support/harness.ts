// One place that stages a browser test: page build, page server, simulator and browser.
import { rm } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { startSimulator, type Simulator, type SimulatorOptions } from '../../../tools/veltra-sim/simulator';
import { launchBrowser, type BrowserSession, type LaunchOptions } from './browser';
import { buildPage, repoRoot } from './page';
import { BLANK_PATH, servePage, type PageServer } from './server';

export const SETTINGS_KEY = 'pnj-veltra-settings';

/** The simulator binary: PNJ_SIM_BIN, else the repository's build. */
export function simulatorBinary(): string {
  return process.env.PNJ_SIM_BIN ?? resolve(repoRoot, 'build', 'veltra-sim');
}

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

/** A private simulator that the page server forwards to. */
export async function connectSimulator(stage: Stage, options: SimulatorOptions = {}): Promise<Simulator> {
  const simulator = await startSimulator({ binary: simulatorBinary(), ...options });
  stage.server.setUpstream(`${simulator.baseUrl}/`);
  return simulator;
}

export async function openBrowser(stage: Stage, options: LaunchOptions = {}): Promise<BrowserSession> {
  return launchBrowser({ clipboardOrigin: stage.server.url.replace(/\/$/, ''), ...options });
}

/** Stores a settings document before the page's own code runs on the next load. */
export async function storeSettings(page: Page, stage: Stage, settings: unknown): Promise<void> {
  if (page.url() === 'about:blank') await page.goto(new URL(BLANK_PATH, stage.server.url).href);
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
