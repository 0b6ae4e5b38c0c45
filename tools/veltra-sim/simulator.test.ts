import { get as httpGet } from 'node:http';
import { createGunzip } from 'node:zlib';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startSimulator, type Simulator } from './simulator';

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const NPC_PAGE = 'npcs?$select[]=id&$select[]=name&$sort[id]=1&$limit=50&$skip=0';
const OBJECTIVE_TYPES = 'typeId[$in][]=1&typeId[$in][]=2&typeId[$in][]=3&typeId[$in][]=9&typeId[$in][]=12';

interface Page {
  total: number;
  limit: number;
  skip: number;
  data: Record<string, unknown>[];
}

let sim: Simulator;

beforeAll(async () => {
  sim = await startSimulator();
});
afterAll(async () => {
  await sim?.stop();
});
beforeEach(async () => {
  await sim.reset();
});

const get = (path: string, init?: RequestInit) => fetch(`${sim.baseUrl}/${path}`, init);
const getJson = async <T>(path: string): Promise<T> => (await (await get(path)).json()) as T;
const bytesOf = async (response: Response) => new Uint8Array(await response.arrayBuffer());

/** An answer as it crosses the wire, and decoded a piece at a time: its sizes and decoded end. */
function wireAndDecoded(path: string) {
  return new Promise<{ headers: Record<string, unknown>; wire: number; decoded: number; end: string }>((done, fail) => {
    httpGet(`${sim.baseUrl}/${path}`, (response) => {
      let wire = 0;
      let decoded = 0;
      let end = '';
      response.on('data', (chunk: Buffer) => (wire += chunk.length));
      response
        .pipe(createGunzip())
        .on('data', (chunk: Buffer) => {
          decoded += chunk.length;
          end = (end + chunk.toString()).slice(-64);
        })
        .on('end', () => done({ headers: response.headers, wire, decoded, end }))
        .on('error', fail);
    }).on('error', fail);
  });
}

describe('game-data pages', () => {
  it('answers a page of NPCs with only the selected fields', async () => {
    const page = await getJson<Page>(NPC_PAGE);
    expect(page.total).toBeGreaterThan(3800);
    expect(page).toMatchObject({ limit: 50, skip: 0 });
    expect(page.data).toHaveLength(50);
    for (const record of page.data) expect(Object.keys(record).every((key) => key === 'id' || key === 'name')).toBe(true);
  });

  it('reads brackets and dollars the same whether percent-encoded or not', async () => {
    const plain = await (await get(NPC_PAGE.replace('$skip=0', '$skip=100'))).text();
    const encoded = await (
      await get('npcs?%24select%5B%5D=id&%24select%5B%5D=name&%24sort%5Bid%5D=1&%24limit=50&%24skip=100')
    ).text();
    expect(encoded).toBe(plain);
  });

  it.each([
    ['objective types', `quest-objectives?${OBJECTIVE_TYPES}&$select[]=typeId`, 'typeId', [1, 2, 3, 9, 12]],
    ['zaap graphic', 'hints?gfx=410&$select[]=gfx', 'gfx', [410]],
  ])('filters by %s', async (_name, query, field, allowed) => {
    const unfiltered = await getJson<Page>(query.split('?')[0]);
    let seen = 0;
    for (let skip = 0; skip < 200; skip += 50) {
      const page = await getJson<Page>(`${query}&$sort[id]=1&$limit=50&$skip=${skip}`);
      expect(page.total).toBeLessThan(unfiltered.total);
      for (const record of page.data) expect(allowed).toContain(record[field]);
      seen += page.data.length;
    }
    expect(seen).toBeGreaterThan(100);
  });

  it('joins the map onto objectives whatever is selected', async () => {
    const page = await getJson<Page>(`quest-objectives?${OBJECTIVE_TYPES}&$select[]=id&$select[]=mapId&$select[]=parameters&$sort[id]=1&$limit=50&$skip=0`);
    for (const record of page.data) expect(Object.keys(record).sort()).toEqual(['id', 'map', 'mapId', 'parameters']);
    expect(page.data.some((record) => typeof (record.map as { posX?: unknown } | null)?.posX === 'number')).toBe(true);
  });

  it('answers the data version as a JSON text, and the one set through the admin route', async () => {
    expect(await getJson('version')).toBe('1.0.3');
    await sim.setVersion('1.0.4');
    expect(await getJson('version')).toBe('1.0.4');
  });

  it.each([
    ['an unknown id', 'npcs/-5', "No record found for id '-5'"],
    ['an id past the 64-bit range', 'npcs/99999999999999999999', "No record found for id '99999999999999999999'"],
  ])('answers %s with 404', async (_name, path, message) => {
    const response = await get(path);
    expect(response.status).toBe(404);
    expect(await response.json()).toMatchObject({ name: 'NotFound', code: 404, message });
  });

  it('rejects a malformed paging query with 400', async () => {
    const response = await get('npcs?$limit=lots');
    expect(response.status).toBe(400);
  });
});

describe('cross-origin access', () => {
  it.each(['version', 'no/such/path', 'cached_renderer/npc/999999999.png'])('allows any origin on %s', async (path) => {
    const response = await get(path);
    expect(response.headers.get('access-control-allow-origin')).toBe('*');
  });

  it('answers a preflight', async () => {
    const response = await get('npcs', {
      method: 'OPTIONS',
      headers: { Origin: 'http://localhost:5173', 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'accept' },
    });
    expect(response.status).toBe(204);
    expect(response.headers.get('access-control-allow-origin')).toBe('*');
    expect(response.headers.get('access-control-allow-methods')).toContain('GET');
  });
});

describe('staged faults', () => {
  it('fails only the next N requests under a path and counts every request', async () => {
    await sim.setFaults({ rules: [{ kind: 'status', status: 503, next: 2, pathPrefix: '/areas' }] });
    expect((await get('version')).status).toBe(200);
    expect((await get('areas')).status).toBe(503);
    expect((await get('areas')).status).toBe(503);
    expect((await get('areas')).status).toBe(200);
    const stats = await sim.stats();
    expect(stats.total).toBe(4);
    expect(stats.byKind).toEqual({ version: 1, areas: 3 });
    expect(stats.recent.map((r) => r.target)).toEqual(['/version', '/areas', '/areas', '/areas']);
  });

  it('reset clears faults and counts', async () => {
    await sim.setFaults({ failStatus: 500 });
    expect((await get('version')).status).toBe(500);
    await sim.reset();
    expect((await get('version')).status).toBe(200);
    expect((await sim.stats()).total).toBe(1);
  });

  it('holds a hanging request past the client time-out', async () => {
    await sim.setFaults({ rules: [{ kind: 'hang', ms: 3000, next: 1 }] });
    await expect(get('version', { signal: AbortSignal.timeout(200) })).rejects.toThrow();
    expect((await get('version')).status).toBe(200);
  });

  it('cuts a body short after announcing its full length', async () => {
    await sim.setFaults({ rules: [{ kind: 'truncate', next: 1 }] });
    await expect(get(NPC_PAGE).then((r) => r.json())).rejects.toThrow();
  });

  it.each([
    ['html', (r: Response, body: string) => r.headers.get('content-type')?.startsWith('text/html') && body.includes('<html')],
    ['badShape', (_r: Response, body: string) => typeof (JSON.parse(body) as Page).total !== 'number'],
  ] as const)('answers %s instead of a page', async (kind, isWrong) => {
    await sim.setFaults({ rules: [{ kind }] });
    const response = await get(NPC_PAGE);
    expect(response.status).toBe(200);
    expect(isWrong(response, await response.text())).toBe(true);
  });

  it('sends a gzip bomb: small on the wire, the normal answer after megabytes of spaces once decoded', async () => {
    const padding = 32 * 1024 * 1024;
    await sim.setFaults({ rules: [{ kind: 'gzipBomb', bytes: padding, pathPrefix: '/version' }] });
    const answer = await wireAndDecoded('version');
    expect(answer.headers['content-encoding']).toBe('gzip');
    expect(answer.headers['content-length']).toBeUndefined();
    expect(answer.decoded).toBe(padding + '"1.0.3"'.length);
    expect(answer.end.trim()).toBe('"1.0.3"');
    expect(answer.wire).toBeLessThan(padding / 500);
    expect((await getJson<Page>(NPC_PAGE)).data).toHaveLength(50);
  });

  it('gives the first NPC of one page a name of the asked length, and the next page its own names', async () => {
    await sim.setFaults({ rules: [{ kind: 'longName', bytes: 100_000, next: 1, pathPrefix: '/npcs' }] });
    const touched = await getJson<Page>(NPC_PAGE);
    const names = touched.data.map((record) => (record.name as Record<string, string>).fr.length);
    expect(names[0]).toBe(100_000);
    expect(Math.max(...names.slice(1))).toBeLessThan(100);
    const again = await getJson<Page>(NPC_PAGE);
    expect((again.data[0].name as Record<string, string>).fr.length).toBeLessThan(100);
  });

  it('announces totals past the page cap', async () => {
    await sim.setFaults({ hugeTotals: true });
    const page = await getJson<Page>(NPC_PAGE);
    expect(page.total / 50).toBeGreaterThan(300);
    await sim.setFaults({ totals: { npcs: 75_000 } });
    expect((await getJson<Page>(NPC_PAGE)).total).toBe(75_000);
  });

  it('refuses a fault document it does not understand', async () => {
    await expect(sim.setFaults({ rules: [{ kind: 'explode' as 'status' }] })).rejects.toThrow(/400/);
  });
});

describe('portraits', () => {
  const lookOf = async (id: number) => {
    const response = await get(`npcs/${id}?$select[]=look`);
    return response.ok ? ((await response.json()) as { look?: string | null }).look ?? null : undefined;
  };
  const rendererPath = (look: string) =>
    `veltra/renderer/look/${Buffer.from(look, 'utf8').toString('hex')}/full/1/256_256-0.png`;

  it('renders a look and serves a cached portrait as PNG', async () => {
    const look = await lookOf(1);
    expect(typeof look).toBe('string');
    for (const path of [rendererPath(look as string), 'cached_renderer/npc/1.png']) {
      const response = await get(path);
      expect(response.status).toBe(200);
      expect(response.headers.get('content-type')).toBe('image/png');
      expect([...(await bytesOf(response)).slice(0, 8)]).toEqual(PNG_SIGNATURE);
    }
  });

  it('has NPCs without look, without one source and without both', async () => {
    const kinds = new Set<string>();
    for (let id = 1; id <= 150; id += 1) {
      const look = await lookOf(id);
      if (look === undefined) continue; // no NPC with this id
      const rendered = typeof look === 'string' && (await get(rendererPath(look))).status === 200;
      const cached = (await get(`cached_renderer/npc/${id}.png`)).status === 200;
      kinds.add(`${look === null ? 'noLook' : 'look'}/${rendered}/${cached}`);
    }
    expect(kinds).toEqual(
      new Set(['look/true/true', 'noLook/false/true', 'look/false/true', 'look/true/false', 'look/false/false', 'noLook/false/false']),
    );
  });

  it.each([
    ['html', (r: Response, body: Uint8Array) => r.status === 200 && r.headers.get('content-type')?.startsWith('text/html') && body.length > 0],
    ['oversized', (r: Response, body: Uint8Array) => Number(r.headers.get('content-length')) > 2 * 1024 * 1024 && body.length > 2 * 1024 * 1024],
    ['oversizedChunked', (r: Response, body: Uint8Array) => r.headers.get('content-length') === null && body.length > 2 * 1024 * 1024],
    ['redirect', (r: Response) => r.status === 302 && r.headers.get('location') === '/tools/pnj'],
    ['status', (r: Response) => r.status === 500],
  ] as const)('answers %s for the chosen NPC only', async (kind, isFault) => {
    await sim.setFaults({ rules: [{ kind, status: 500, npcIds: [1], pathPrefix: '/cached_renderer/' }] });
    const hit = await get('cached_renderer/npc/1.png', { redirect: 'manual' });
    expect(isFault(hit, await bytesOf(hit))).toBe(true);
    const lookHit = await get(rendererPath((await lookOf(1)) as string), { redirect: 'manual' });
    expect(lookHit.headers.get('content-type')).toBe('image/png');
    const bystander = await get('cached_renderer/npc/2.png', { redirect: 'manual' });
    expect(bystander.headers.get('content-type')).toBe('image/png');
    expect((await bytesOf(bystander)).length).toBeLessThan(10_000);
  });

  it('matches the look renderer to its NPC through the look', async () => {
    const look = (await lookOf(1)) as string;
    await sim.setFaults({ rules: [{ kind: 'status', status: 500, npcIds: [1] }] });
    expect((await get(`npcs/1?$select[]=look`)).status).toBe(500);
    expect((await get(rendererPath(look))).status).toBe(500);
    expect((await get(rendererPath('{1|9,9|1=#000000,2=#000000|100}'))).status).toBe(200);
  });

  it('trickles a slow body out whole', async () => {
    await sim.setFaults({ rules: [{ kind: 'slowBody', ms: 300, pathPrefix: '/cached_renderer/' }] });
    const slow = await bytesOf(await get('cached_renderer/npc/1.png'));
    await sim.reset();
    expect(slow).toEqual(await bytesOf(await get('cached_renderer/npc/1.png')));
  });
});

describe('update feed', () => {
  it('serves the running version by default, then the manifest set', async () => {
    expect(await getJson<{ version: string }>('pnj/latest.json')).toMatchObject({ version: '2.9.0' });
    const manifest = { version: '3.0.0', notes: 'n', pub_date: '2026-02-01T00:00:00Z', platforms: {} };
    await sim.setUpdateManifest(manifest);
    expect(await getJson('pnj/latest.json')).toEqual(manifest);
  });

  it('serves uploaded files as octet streams, byte for byte', async () => {
    const bytes = new Uint8Array([0, 1, 2, 255, 13, 10]);
    await sim.putFile('pnj-veltra-3.0.0.exe', bytes);
    const response = await get('files/pnj-veltra-3.0.0.exe');
    expect(response.headers.get('content-type')).toBe('application/octet-stream');
    expect(await bytesOf(response)).toEqual(bytes);
    expect((await get('files/other.exe')).status).toBe(404);
  });

  it('redirects a file to where its rule points, as a chain or a loop', async () => {
    await sim.putFile('mirror.bin', 'mirrored');
    await sim.setFaults({ rules: [{ kind: 'redirect', location: '/files/mirror.bin', pathPrefix: '/files/app.bin' }] });
    const moved = await get('files/app.bin', { redirect: 'manual' });
    expect(moved.status).toBe(302);
    expect(moved.headers.get('location')).toBe('/files/mirror.bin');
    expect(await (await get('files/app.bin')).text()).toBe('mirrored');

    await sim.setFaults({ rules: [{ kind: 'redirect', location: '/files/mirror.bin', pathPrefix: '/files/', next: 3 }] });
    for (let hop = 0; hop < 3; hop++) expect((await get('files/mirror.bin', { redirect: 'manual' })).status).toBe(302);
    expect(await (await get('files/mirror.bin', { redirect: 'manual' })).text()).toBe('mirrored');

    await sim.setFaults({ rules: [{ kind: 'redirect', location: '/files/mirror.bin', pathPrefix: '/files/' }] });
    for (let hop = 0; hop < 10; hop++) {
      const again = await get('files/mirror.bin', { redirect: 'manual' });
      expect([again.status, again.headers.get('location')]).toEqual([302, '/files/mirror.bin']);
    }
  });

  it('serves the manifest with one more member nested far past any stack', async () => {
    await sim.setUpdateManifest('{"version":"99.0.0","pub_date":"2026-02-01T00:00:00Z"}');
    await sim.setFaults({ rules: [{ kind: 'deepNesting', pathPrefix: '/pnj/' }] });
    const response = await get('pnj/latest.json');
    const text = await response.text();
    expect(response.status).toBe(200);
    expect(response.headers.get('content-type')).toBe('application/json');
    expect(text).toBe(`{"version":"99.0.0","pub_date":"2026-02-01T00:00:00Z","nested":${'['.repeat(150_000)}${']'.repeat(150_000)}}`);
  });

  it('serves a download page', async () => {
    const response = await get('tools/pnj');
    expect(response.headers.get('content-type')).toContain('text/html');
    expect(await response.text()).toContain('PNJ Veltra');
  });
});

describe('process', () => {
  it('starts on a free port and stops exactly its own child', async () => {
    const other = await startSimulator({ seed: 7 });
    expect(other.port).not.toBe(sim.port);
    const page = await (await fetch(`${other.baseUrl}/${NPC_PAGE}`)).text();
    expect(page).not.toBe(await (await get(NPC_PAGE)).text());
    await other.stop();
    await expect(fetch(`${other.baseUrl}/version`)).rejects.toThrow();
    expect((await get('version')).status).toBe(200);
  });

  it('keeps faults given at start, also across a reset', async () => {
    const other = await startSimulator({
      args: ['--fail-status', '502', '--fail-next', '1', '--latency-ms', '5', '--data-version', '7.7'],
    });
    try {
      const version = () => fetch(`${other.baseUrl}/version`);
      expect((await version()).status).toBe(502);
      expect(await (await version()).json()).toBe('7.7');
      await other.reset();
      expect((await version()).status).toBe(502);
      expect((await other.stats()).byKind).toEqual({ version: 1 });
    } finally {
      await other.stop();
    }
  });

  it.each([
    ['a binary that cannot start', { binary: '/nonexistent/veltra-sim' }, /cannot start veltra-sim/],
    ['a flag it refuses', { args: ['--port', 'x'] }, /exited early.*--port/],
  ])('reports %s', async (_name, options, message) => {
    await expect(startSimulator(options)).rejects.toThrow(message);
  });
});
