// The plain-browser host services in Debian's chromium: local storage, IndexedDB, clipboard.
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import ts from 'typescript';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchBrowser, type BrowserSession } from '../browser/support/browser';
import { BLANK_PATH, servePage, type PageServer } from '../browser/support/server';

const source = ts.transpileModule(readFileSync(resolve(import.meta.dirname, '../../ui/host/browser.ts'), 'utf8'), {
  compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
}).outputText;

let server: PageServer;
let session: BrowserSession;

beforeAll(async () => {
  server = await servePage(mkdtempSync(join(tmpdir(), 'pnj-host-')));
  session = await launchBrowser({ clipboardOrigin: server.url });
});
afterAll(async () => {
  await session?.close();
  await server?.close();
});

/** A fresh page of the server's origin with `host`, the browser host services, on its window. */
async function freshPage() {
  const page = await session.context.newPage();
  await page.goto(new URL(BLANK_PATH, server.url).href);
  await page.addScriptTag({ type: 'module', content: `${source}\nwindow.createBrowserHost = createBrowserHost;` });
  await page.waitForFunction('typeof window.createBrowserHost === "function"');
  await page.evaluate(`window.host = window.createBrowserHost({
    localStorage, indexedDB, clipboard: navigator.clipboard, languages: navigator.languages,
    language: navigator.language, portraitCacheBase: 'http://127.0.0.1:47801/',
  })`);
  return page;
}

describe('plain-browser host services', () => {
  it('starts with nothing stored, then creates the database and its store on first catalog access', async () => {
    const page = await freshPage();
    const result = await page.evaluate(async () => {
      const host = (window as any).host;
      indexedDB.deleteDatabase('pnj-veltra');
      localStorage.clear();
      const settings = await host.loadSettings();
      const catalog = await host.loadCatalog();
      const names = (await indexedDB.databases()).map((d) => `${d.name}@${d.version}`);
      await host.saveCatalog({ format: 1, npcs: [{ id: 3 }] });
      const stored = await host.loadCatalog();
      return { settings, catalog, names, stored };
    });
    expect(result).toEqual({
      settings: { document: null, damaged: [], firstFrame: null },
      catalog: null,
      names: ['pnj-veltra@1'],
      stored: { format: 1, npcs: [{ id: 3 }] },
    });
    await page.close();
  });

  it.each([
    ['empty text', '', { document: null, damaged: [], firstFrame: null }],
    ['stored JSON', '{"version":2}', { document: { version: 2 }, damaged: [], firstFrame: null }],
  ])('reads the settings entry holding %s', async (_name, stored, expected) => {
    const page = await freshPage();
    const result = await page.evaluate(async (text) => {
      localStorage.setItem('pnj-veltra-settings', text);
      return (window as any).host.loadSettings();
    }, stored);
    expect(result).toEqual(expected);
    await page.close();
  });

  it('moves a settings entry that is not JSON to an entry of its own, unchanged, and names it', async () => {
    const broken = '{"profiles":[{"name":"Forgeron é \u2028\t ’ \\",';
    const page = await freshPage();
    const result = await page.evaluate(async (text) => {
      localStorage.clear();
      localStorage.setItem('pnj-veltra-settings', text);
      const stored = await (window as any).host.loadSettings();
      return { stored, kept: localStorage.getItem(stored.damaged[0]), left: localStorage.getItem('pnj-veltra-settings') };
    }, broken);
    expect(result.stored).toEqual({ document: null, damaged: [expect.stringMatching(/^pnj-veltra-settings\.damaged-\d{8}-\d{9}$/)], firstFrame: null });
    expect(result.kept).toBe(broken);
    expect(result.left).toBeNull();
    await page.close();
  });

  it('saves settings as JSON text, copies through the clipboard, and does nothing for native-only operations', async () => {
    const page = await freshPage();
    const result = await page.evaluate(async () => {
      const host = (window as any).host;
      await host.saveSettings({ b: 1, a: 'é' });
      await host.copy('/travel 4,-18');
      let called = false;
      host.watchUpdate(() => (called = true))();
      await Promise.all([host.setOpacity(0.3), host.minimize(), host.close(), host.restartToUpdate(), host.openDownloadPage()]);
      return {
        entry: localStorage.getItem('pnj-veltra-settings'),
        clipboard: await navigator.clipboard.readText(),
        portrait: host.portraitUrl(12),
        native: host.native,
        called,
      };
    });
    expect(result).toEqual({
      entry: '{"b":1,"a":"é"}',
      clipboard: '/travel 4,-18',
      portrait: 'http://127.0.0.1:47801/cached_renderer/npc/12.png',
      native: false,
      called: false,
    });
    await page.close();
  });
});
