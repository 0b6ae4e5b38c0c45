// A development build started with PNJ_API_BASE_URL: the page itself, not only the native
// portrait service, talks to that address, and its security policy admits it.
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import endpoints from '../../config/endpoints.json' with { type: 'json' };
import { startSimulator, type Simulator } from '../../tools/veltra-sim/simulator';
import { appIdentifier, buildDir, eventually, launch, startDesktop, type Desktop, type Overlay } from './support/desktop';

let desktop: Desktop;
let simulator: Simulator;
let overlay: Overlay | undefined;

beforeAll(async () => {
  simulator = await startSimulator({ binary: join(buildDir, 'veltra-sim') });
  desktop = await startDesktop();
});

afterAll(async () => {
  overlay?.process.kill();
  await overlay?.exited;
  await desktop?.stop();
  await simulator?.stop();
});

// Run before the page's scripts: notes the origin of every request the page makes (the
// build's default port is shared with other runs, so the page itself says where it asked),
// and says once the launcher is drawn, with the address the shell handed the page.
const launcherProbe = `(() => {
  const origins = new Set();
  const fetchNow = window.fetch;
  window.fetch = function noted(input, init) {
    origins.add(new URL(input instanceof Request ? input.url : String(input), location.href).origin);
    return fetchNow.call(this, input, init);
  };
  const watch = setInterval(() => {
    if (!document.querySelector('.launcher')) return;
    clearInterval(watch);
    const bridge = window.__PNJ_BRIDGE__;
    console.log('pnj-probe launcher ' + JSON.stringify({ apiBaseUrl: bridge && bridge.endpoints && bridge.endpoints.apiBaseUrl, origins: [...origins] }));
  }, 100);
})();`;

it('downloads its catalog from the simulator PNJ_API_BASE_URL names, never from the build\'s address, and shows the launcher', async () => {
  const probe = join(desktop.home, 'launcher-probe.js');
  writeFileSync(probe, launcherProbe);
  const base = simulator.baseUrl;
  overlay = launch(desktop, 'pnj-veltra', {
    PNJ_API_BASE_URL: `${base}/`,
    PNJ_LOOK_RENDERER_BASE: base,
    PNJ_PORTRAIT_CACHE_BASE: base,
    PNJ_WEBVIEW_CONSOLE: '1',
    PNJ_WEBVIEW_PROBE: probe,
  });
  const shown = await eventually(async () => /pnj-probe launcher (\{.*\})/.exec(overlay!.output()), 120_000, 'the launcher');
  const page = JSON.parse(shown[1]) as { apiBaseUrl: string; origins: string[] };
  expect(page.apiBaseUrl).toBe(`${base}/`);
  // Its own scheme (the stored catalog's read) and the simulator; the build's origin never.
  expect(page.origins.filter((origin) => origin !== 'null' && !origin.startsWith('app:'))).toEqual([base]);
  expect(base).not.toBe(new URL(endpoints.apiBaseUrl).origin);

  const { byKind } = await simulator.stats();
  for (const endpoint of ['version', 'npcs', 'quest-objectives', 'subareas', 'areas', 'hints']) {
    expect(byKind[endpoint], `requests for ${endpoint}`).toBeGreaterThan(0);
  }
  const catalogFile = join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'catalog.json');
  await eventually(async () => existsSync(catalogFile), 15_000, 'the downloaded catalog to be stored');
  expect(overlay.output()).not.toContain('PNJ_API_BASE_URL is ignored');
}, 240_000);
