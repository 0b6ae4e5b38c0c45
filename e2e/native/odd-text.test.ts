// The real overlay with its own page, fed by a small game-data API whose only NPC has a name
// holding a lone UTF-16 surrogate: the catalog must still be stored, read back at the next
// start, and the name copied to the X clipboard.
import { existsSync, readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { FAKE_BASE, fakeApi } from '../../ui/gamedata/testing/fakeApi';
import { apiPort, appIdentifier, clipboard, eventually, launch, startDesktop, windowOf, type Desktop, type Overlay } from './support/desktop';

const ODD_NAME = 'Ab\ud800cd';
const MENDED_NAME = 'Ab\ufffdcd';

const api = fakeApi({
  version: 'odd-1',
  records: {
    npcs: [{ id: 7, name: { fr: ODD_NAME, en: ODD_NAME } }],
    objectives: [{ id: 1, mapId: 44, parameters: { parameter0: 7 }, map: { posX: 4, posY: -18, subAreaId: 5, worldMap: 1 } }],
    subAreas: [{ id: 5, areaId: 6, associatedZaapMapId: null, name: { fr: 'Port' } }],
    areas: [{ id: 6, name: { fr: 'Astrub' } }],
    zaaps: [],
  },
});

let desktop: Desktop;
let server: Server;
let overlay: Overlay | null = null;

/** Serves the fake API over HTTP; JSON.stringify writes the lone half as the escape "\ud800". */
function serveApi(): Promise<Server> {
  const http = createServer((request, response) => {
    const path = (request.url ?? '/').slice(1);
    const known = path === 'version' || /^(npcs|quest-objectives|subareas|areas|hints)\?/.test(path);
    if (!known) {
      response.writeHead(404).end();
      return;
    }
    api.request(`${FAKE_BASE}${path}`).then((answer) => {
      response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
      response.end(JSON.stringify(answer));
    });
  });
  return new Promise((listening) => http.listen(apiPort, '127.0.0.1', () => listening(http)));
}

beforeAll(async () => {
  server = await serveApi();
  desktop = await startDesktop();
});
afterAll(async () => {
  overlay?.process.kill();
  await overlay?.exited;
  await desktop?.stop();
  await new Promise((closed) => server?.close(closed));
});

it('stores a catalog whose name holds a lone surrogate, reads it back and copies the name', async () => {
  const catalogFile = join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'catalog.json');
  overlay = launch(desktop);
  await windowOf(desktop);
  await eventually(async () => existsSync(catalogFile), 60_000, 'the downloaded catalog to be stored');
  const stored = readFileSync(catalogFile, 'utf8');
  expect(stored).not.toMatch(/\\ud[89a-f]/i);
  expect(JSON.parse(stored).npcs.map((npc: { names: { fr: string } }) => npc.names.fr)).toEqual([MENDED_NAME]);

  overlay.process.kill();
  await overlay.exited;
  const requestsBefore = api.requested.length;
  overlay = launch(desktop);
  const window = await windowOf(desktop);

  // Shift+Enter on the first result copies its name.
  await desktop.x('xdotool', 'windowactivate', '--sync', window).catch(() => undefined);
  await eventually(async () => {
    // Keys sent with --window are ignored by GTK; the field must really be cleared, or a
    // retry would search for "AbAb".
    await desktop.x('xdotool', 'key', 'ctrl+a', 'BackSpace');
    await desktop.x('xdotool', 'type', '--delay', '40', 'Ab');
    await new Promise((r) => setTimeout(r, 500));
    await desktop.x('xdotool', 'key', 'shift+Return');
    return (await clipboard(desktop).catch(() => '')) === MENDED_NAME;
  }, 60_000, `the clipboard to hold ${MENDED_NAME}`);

  // The second start used the stored catalog: it asks the API for nothing but the data version.
  expect(api.requested.slice(requestsBefore).filter((url) => url !== `${FAKE_BASE}version`)).toEqual([]);
}, 240_000);
