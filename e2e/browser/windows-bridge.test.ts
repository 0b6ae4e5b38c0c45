// The command bridge the Windows shell injects into its page, run in chromium with a stand-in for
// WebView2's window.chrome.webview: what the page posts, and how the shell's texts settle its calls.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { launchBrowser, type BrowserSession } from './support/browser';
import { repoRoot } from './support/page';

const ORIGIN = 'http://app.test';
const ENDPOINTS = { apiBaseUrl: 'http://127.0.0.1:47801/' };

interface Served {
  status: number;
  body: string;
}

interface HostWindow {
  hostPosted: unknown[];
  hostSends(data: unknown): void;
  fetched: string[];
  __PNJ_NATIVE__?: unknown;
  __PNJ_BRIDGE__?: {
    invoke(command: string, args?: unknown): Promise<unknown>;
    listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
    startDrag(): void;
    portraitUrlPrefix: string;
    endpoints: Record<string, unknown>;
    takeStoredCatalog(): Promise<unknown> | null;
  };
}

/** What the web view gives the page: postMessage out, "message" events in, as WebView2 does. */
function webViewStandIn(): void {
  const channel = new EventTarget();
  const posted: unknown[] = [];
  const chrome = ((window as unknown as { chrome?: Record<string, unknown> }).chrome ??= {});
  chrome.webview = {
    postMessage: (message: unknown) => posted.push(message),
    addEventListener: channel.addEventListener.bind(channel),
    removeEventListener: channel.removeEventListener.bind(channel),
  };
  Object.assign(window, {
    hostPosted: posted,
    hostSends: (data: unknown) => channel.dispatchEvent(new MessageEvent('message', { data })),
  });
}

/** Keeps the address of every fetch the page's scripts start, in order. */
function recordFetches(): void {
  const fetched: string[] = [];
  const original = window.fetch.bind(window);
  Object.assign(window, { fetched });
  window.fetch = (input: RequestInfo | URL, init?: RequestInit) => {
    fetched.push(String(input instanceof Request ? input.url : input));
    return original(input, init);
  };
}

let browser: BrowserSession;
let bridgeScript: string;

beforeAll(async () => {
  const source = await readFile(join(repoRoot, 'src/platform/windows/bridge.js'), 'utf8');
  // As the shell does before injecting it.
  const place = '/* page endpoints */ {}';
  expect(source).toContain(place);
  bridgeScript = source.replace(place, JSON.stringify(ENDPOINTS));
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close();
});

/** A fresh page of the overlay's origin with the bridge in it (and the stand-in, unless `webView` is false). */
async function openPage(options: { catalog?: Served; webView?: boolean } = {}): Promise<Page> {
  const page = await browser.context.newPage();
  const catalog = options.catalog ?? { status: 200, body: '{"version":"1"}' };
  await page.route(`${ORIGIN}/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path === '/stored/catalog.json') {
      return route.fulfill({ status: catalog.status, contentType: 'application/json', body: catalog.body });
    }
    return route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>page</title>' });
  });
  await page.addInitScript(recordFetches);
  if (options.webView !== false) await page.addInitScript(webViewStandIn);
  await page.addInitScript(bridgeScript);
  await page.goto(`${ORIGIN}/index.html`);
  return page;
}

const posted = (page: Page) => page.evaluate(() => (window as unknown as HostWindow).hostPosted.slice());
const hostSends = (page: Page, data: unknown) => page.evaluate((text) => (window as unknown as HostWindow).hostSends(text), data);

/** Starts a command in the page; its outcome is kept under `window.outcomes[key]`. */
async function invoke(page: Page, key: string, command: string, args?: unknown): Promise<string> {
  await page.evaluate(
    ([name, key, args]) => {
      const scope = window as unknown as HostWindow & { outcomes?: Record<string, unknown> };
      const outcomes = (scope.outcomes ??= {});
      outcomes[key] = 'pending';
      scope.__PNJ_BRIDGE__!.invoke(name, args === null ? undefined : args).then(
        (value) => (outcomes[key] = { resolved: value }),
        (error) => (outcomes[key] = { rejected: error }),
      );
    },
    [command, key, args ?? null] as const,
  );
  const sent = await posted(page);
  return sent[sent.length - 1] as string;
}

/** The outcome of the command started under `key`, once the page's microtasks have run. */
const outcome = (page: Page, key: string) =>
  page.evaluate(async (key) => {
    await new Promise((done) => setTimeout(done, 0));
    return (window as unknown as { outcomes: Record<string, unknown> }).outcomes[key];
  }, key);

const idOf = (message: string) => message.split('\n')[1];

describe('commands over the Windows bridge', () => {
  let page: Page;
  beforeAll(async () => {
    page = await openPage();
  });

  test('each command goes out as one text: invoke, its own id, its name, then its arguments as JSON', async () => {
    const first = await invoke(page, 'a', 'load_settings');
    const second = await invoke(page, 'b', 'save_settings', { settings: { note: 'ligne 1\nligne 2 « é »' } });
    expect(first).toMatch(/^invoke\n\d+\nload_settings\n\{\}$/);
    const [kind, id, name, ...args] = second.split('\n');
    expect([kind, name]).toEqual(['invoke', 'save_settings']);
    expect(Number(id)).toBe(Number(idOf(first)) + 1);
    // JSON keeps the argument's own line break escaped, so the request's lines stay four.
    expect(args).toEqual(['{"settings":{"note":"ligne 1\\nligne 2 « é »"}}']);
  });

  test.each<[string, string, unknown]>([
    ['an object', 'resolve\n{id}\n{"a":[1,2]}', { resolved: { a: [1, 2] } }],
    ['null', 'resolve\n{id}\nnull', { resolved: null }],
    ['JSON over several lines', 'resolve\n{id}\n{\n  "text": "x\\ny"\n}', { resolved: { text: 'x\ny' } }],
    ['a rejection, its message whole', 'reject\n{id}\nno such file\nsecond line', { rejected: 'no such file\nsecond line' }],
    ['an empty rejection', 'reject\n{id}\n', { rejected: '' }],
  ])('the shell answering %s settles the call with it', async (_case, answer, expected) => {
    const id = idOf(await invoke(page, 'answer', 'load_catalog'));
    await hostSends(page, answer.replace('{id}', id));
    expect(await outcome(page, 'answer')).toEqual(expected);
  });

  test('an answer that is not JSON rejects the call with a message text', async () => {
    const id = idOf(await invoke(page, 'garbled', 'load_catalog'));
    await hostSends(page, `resolve\n${id}\n{not json`);
    const result = (await outcome(page, 'garbled')) as { rejected: unknown };
    expect(typeof result.rejected).toBe('string');
    expect(result.rejected).not.toBe('');
  });

  test('answers settle the call of their own id, in whatever order they come', async () => {
    const ids = [];
    for (const key of ['x', 'y', 'z']) ids.push(idOf(await invoke(page, key, 'copy_text', { text: key })));
    await hostSends(page, `resolve\n${ids[2]}\n"z"`);
    await hostSends(page, `reject\n${ids[0]}\nx failed`);
    expect(await outcome(page, 'y')).toBe('pending');
    await hostSends(page, `resolve\n${ids[1]}\n"y"`);
    expect([await outcome(page, 'x'), await outcome(page, 'y'), await outcome(page, 'z')]).toEqual([
      { rejected: 'x failed' },
      { resolved: 'y' },
      { resolved: 'z' },
    ]);
  });

  test('texts that answer no waiting call change nothing, and a call settles only once', async () => {
    const id = idOf(await invoke(page, 'waiting', 'pending_update'));
    const stray: unknown[] = [
      'resolve\n999999\n1',
      `resolve\n${id}x\n1`,
      `resolve\n\n1`,
      `resolve\n${id}`,
      'resolve',
      '',
      `unknown\n${id}\n1`,
      { kind: 'resolve', id: Number(id) },
      42,
      null,
    ];
    for (const data of stray) await hostSends(page, data);
    expect(await outcome(page, 'waiting')).toBe('pending');
    await hostSends(page, `resolve\n${id}\n{"version":"3.0.0"}`);
    await hostSends(page, `reject\n${id}\ntoo late`);
    await hostSends(page, `resolve\n${id}\n"too late"`);
    expect(await outcome(page, 'waiting')).toEqual({ resolved: { version: '3.0.0' } });
  });

  test('the header’s drag request goes out as "drag"', async () => {
    await page.evaluate(() => (window as unknown as HostWindow).__PNJ_BRIDGE__!.startDrag());
    expect((await posted(page)).at(-1)).toBe('drag');
  });
});

describe('events from the shell', () => {
  test('reach the listeners of their name with their payload until they unlisten; a failing listener stops no other', async () => {
    const page = await openPage();
    await page.evaluate(async () => {
      const bridge = (window as unknown as HostWindow).__PNJ_BRIDGE__!;
      const heard: unknown[] = [];
      Object.assign(window, { heard });
      await bridge.listen('update-ready', () => {
        throw new Error('listener failed');
      });
      const stop = await bridge.listen('update-ready', (payload) => heard.push(['update', payload]));
      await bridge.listen('other', (payload) => heard.push(['other', payload]));
      Object.assign(window, { stopUpdates: stop });
    });
    const heard = () => page.evaluate(() => (window as unknown as { heard: unknown[] }).heard.slice());
    await hostSends(page, 'event\nupdate-ready\n{"version":"3.0.0","installed":true}');
    await hostSends(page, 'event\nupdate-ready\n{\n"version": "3.0.1"\n}');
    await hostSends(page, 'event\nupdate-ready\nnot json');
    await hostSends(page, 'event\nupdate-ready');
    expect(await heard()).toEqual([
      ['update', { version: '3.0.0', installed: true }],
      ['update', { version: '3.0.1' }],
    ]);
    await page.evaluate(() => (window as unknown as { stopUpdates(): void }).stopUpdates());
    await hostSends(page, 'event\nupdate-ready\n{"version":"4.0.0"}');
    await hostSends(page, 'event\nother\n[1]');
    expect((await heard()).slice(2)).toEqual([['other', [1]]]);
    await page.close();
  });
});

describe('the close handshake', () => {
  test('"close" runs the page’s beforeunload listeners, then answers "closed" after what they sent', async () => {
    const page = await openPage();
    await page.evaluate(() => {
      const bridge = (window as unknown as HostWindow).__PNJ_BRIDGE__!;
      window.addEventListener('beforeunload', () => {
        throw new Error('a listener that fails');
      });
      window.addEventListener('beforeunload', () => {
        void bridge.invoke('save_settings', { settings: { flushed: true } });
      });
    });
    const before = (await posted(page)).length;
    await hostSends(page, 'close');
    const sent = (await posted(page)).slice(before);
    expect(sent).toHaveLength(2);
    expect(sent[0]).toMatch(/^invoke\n\d+\nsave_settings\n\{"settings":\{"flushed":true\}\}$/);
    expect(sent[1]).toBe('closed');
    // The page stays: a second request is answered again.
    await hostSends(page, 'close');
    expect((await posted(page)).at(-1)).toBe('closed');
    await page.close();
  });
});

describe('what the page finds', () => {
  test('one frozen bridge and the native flag, neither replaceable, with the endpoints the shell put in', async () => {
    const page = await openPage();
    const found = await page.evaluate(() => {
      const scope = window as unknown as HostWindow;
      const bridge = scope.__PNJ_BRIDGE__!;
      const replaced = Reflect.set(window, '__PNJ_BRIDGE__', {});
      const invokeReplaced = Reflect.set(bridge, 'invoke', () => null);
      return {
        native: scope.__PNJ_NATIVE__,
        frozen: Object.isFrozen(bridge) && Object.isFrozen(bridge.endpoints),
        replaced,
        invokeReplaced,
        same: scope.__PNJ_BRIDGE__ === bridge,
        endpoints: bridge.endpoints,
        portraits: bridge.portraitUrlPrefix,
      };
    });
    expect(found).toEqual({
      native: true,
      frozen: true,
      replaced: false,
      invokeReplaced: false,
      same: true,
      endpoints: ENDPOINTS,
      portraits: 'portrait://localhost/',
    });
    await page.close();
  });

  test('without WebView2’s channel there is no bridge, and nothing is fetched', async () => {
    const page = await openPage({ webView: false });
    expect(await page.evaluate(() => [typeof (window as unknown as HostWindow).__PNJ_BRIDGE__, typeof (window as unknown as HostWindow).__PNJ_NATIVE__])).toEqual([
      'undefined',
      'undefined',
    ]);
    expect(await page.evaluate(() => (window as unknown as HostWindow).fetched)).toEqual([]);
    await page.close();
  });

  // Started by the bridge itself, before any page script, and handed over once.
  test.each<[string, Served, unknown]>([
    ['a stored catalog', { status: 200, body: '{"version":"7","npcs":[]}' }, { resolved: { version: '7', npcs: [] } }],
    ['none stored (404 with the shell’s text)', { status: 404, body: 'no stored catalog' }, { rejected: 'no stored catalog' }],
    ['a damaged one', { status: 200, body: '{"version":' }, { rejectedWith: 'SyntaxError' }],
  ])('the stored catalog read at document start gives %s, once', async (_case, catalog, expected) => {
    const page = await openPage({ catalog });
    const result = await page.evaluate(async () => {
      const bridge = (window as unknown as HostWindow).__PNJ_BRIDGE__!;
      const requests = (window as unknown as HostWindow).fetched.slice();
      const first = bridge.takeStoredCatalog();
      const second = bridge.takeStoredCatalog();
      const settled = await first!.then(
        (value) => ({ resolved: value }),
        (error) => (error instanceof Error ? { rejectedWith: error.name } : { rejected: error }),
      );
      return { requests, settled, second };
    });
    expect(result).toEqual({ requests: ['/stored/catalog.json'], settled: expected, second: null });
    await page.close();
  });
});
