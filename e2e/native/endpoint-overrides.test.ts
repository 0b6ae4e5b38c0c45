// A development build started with PNJ_API_BASE_URL: the page itself, not only the native
// portrait service, talks to that address, and its security policy admits it.
import { existsSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { startSimulator, type Simulator } from '../../tools/veltra-sim/simulator';
import { apiPort, appIdentifier, buildDir, eventually, launch, startDesktop, type Desktop, type Overlay } from './support/desktop';

let desktop: Desktop;
let simulator: Simulator;
let overlay: Overlay | undefined;
let builtAddress: Server;
const askedAtBuiltAddress: string[] = [];

// Other runs (benchmarks, tests) may hold the build's port for a while; wait for it.
async function listenWhenFree(server: Server, port: number, withinMs: number): Promise<void> {
  const deadline = Date.now() + withinMs;
  for (;;) {
    const outcome = await new Promise<Error | null>((settled) => {
      server.once('error', settled);
      server.listen(port, '127.0.0.1', () => {
        server.off('error', settled);
        settled(null);
      });
    });
    if (!outcome) return;
    if (Date.now() >= deadline) throw new Error(`port ${port} stayed busy: ${outcome.message}`);
    await new Promise((later) => setTimeout(later, 1_000));
  }
}

beforeAll(async () => {
  simulator = await startSimulator({ binary: join(buildDir, 'veltra-sim') });
  // Stands at the build's address and records whatever still goes there.
  builtAddress = createServer((request, response) => {
    askedAtBuiltAddress.push(request.url ?? '');
    response.writeHead(503, { 'Access-Control-Allow-Origin': '*' }).end();
  });
  await listenWhenFree(builtAddress, apiPort, 120_000);
  desktop = await startDesktop();
}, 180_000);

afterAll(async () => {
  overlay?.process.kill();
  await overlay?.exited;
  await desktop?.stop();
  await simulator?.stop();
  await new Promise((closed) => builtAddress?.close(closed));
});

it('downloads its catalog from the simulator PNJ_API_BASE_URL names and shows the launcher', async () => {
  // Says once the launcher is drawn, with the address the shell handed the page.
  const probe = join(desktop.home, 'launcher-probe.js');
  writeFileSync(
    probe,
    `const launcherWatch = setInterval(() => {
  if (!document.querySelector('.launcher')) return;
  clearInterval(launcherWatch);
  console.log('pnj-probe launcher ' + String(window.__PNJ_BRIDGE__ && window.__PNJ_BRIDGE__.endpoints && window.__PNJ_BRIDGE__.endpoints.apiBaseUrl));
}, 100);`,
  );
  const base = simulator.baseUrl;
  overlay = launch(desktop, 'pnj-veltra', {
    PNJ_API_BASE_URL: `${base}/`,
    PNJ_LOOK_RENDERER_BASE: base,
    PNJ_PORTRAIT_CACHE_BASE: base,
    PNJ_WEBVIEW_CONSOLE: '1',
    PNJ_WEBVIEW_PROBE: probe,
  });
  const shown = await eventually(async () => /pnj-probe launcher (\S+)/.exec(overlay!.output()), 120_000, 'the launcher');
  expect(shown[1]).toBe(`${base}/`);

  const { byKind } = await simulator.stats();
  for (const endpoint of ['version', 'npcs', 'quest-objectives', 'subareas', 'areas', 'hints']) {
    expect(byKind[endpoint], `requests for ${endpoint}`).toBeGreaterThan(0);
  }
  const catalogFile = join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'catalog.json');
  await eventually(async () => existsSync(catalogFile), 15_000, 'the downloaded catalog to be stored');
  expect(askedAtBuiltAddress).toEqual([]);
  expect(overlay.output()).not.toContain('PNJ_API_BASE_URL is ignored');
}, 240_000);
