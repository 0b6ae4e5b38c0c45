import fc from 'fast-check';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { validateCatalog } from './catalog';
import { downloadCatalog, ENDPOINTS, PAGE_CAP, pageUrl, planPages, type EndpointKey } from './download';
import { VeltraDbError, veltraDbReasonOf } from './request';
import { edgeNumber } from './testing/extremes';
import { FAKE_BASE, fakeApi, type FakeApiOptions } from './testing/fakeApi';

const NOW = new Date(Date.UTC(2026, 2, 1, 18, 4, 9, 512));

function totalsOf(npcs: number, objectives: number, subAreas: number, areas: number, zaaps: number) {
  return { npcs, objectives, subAreas, areas, zaaps };
}

/** Runs a download to its end under fake time, with the progress calls it made. */
async function download(options: FakeApiOptions) {
  const api = fakeApi(options);
  const progress: [number, number][] = [];
  const outcome = downloadCatalog(api.request, (done, total) => progress.push([done, total]), {
    baseUrl: FAKE_BASE,
    now: () => NOW,
  }).then(
    (catalog) => ({ catalog, error: undefined as unknown }),
    (error: unknown) => ({ catalog: undefined, error }),
  );
  await vi.runAllTimersAsync();
  return { ...(await outcome), api, progress };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('page URLs', () => {
  test.each<[EndpointKey, number, string]>([
    ['npcs', 0, 'npcs?$select[]=id&$select[]=name&$sort[id]=1&$limit=50&$skip=0'],
    [
      'objectives',
      150,
      'quest-objectives?typeId[$in][]=1&typeId[$in][]=2&typeId[$in][]=3&typeId[$in][]=9&typeId[$in][]=12' +
        '&$select[]=id&$select[]=mapId&$select[]=parameters&$sort[id]=1&$limit=50&$skip=150',
    ],
    [
      'subAreas',
      50,
      'subareas?$select[]=id&$select[]=areaId&$select[]=associatedZaapMapId&$select[]=name&$sort[id]=1&$limit=50&$skip=50',
    ],
    ['areas', 0, 'areas?$select[]=id&$select[]=name&$sort[id]=1&$limit=50&$skip=0'],
    [
      'zaaps',
      0,
      'hints?gfx=410&$select[]=id&$select[]=x&$select[]=y&$select[]=mapId&$select[]=subareaId&$select[]=worldMapId' +
        '&$sort[id]=1&$limit=50&$skip=0',
    ],
  ])('%s at offset %i', (endpoint, offset, path) => {
    expect(pageUrl('https://api.example/', endpoint, offset)).toBe(`https://api.example/${path}`);
  });
});

const LARGEST = Number.MAX_SAFE_INTEGER;

/** The pages a plan lists, for totals it must accept. */
function listedPages(totals: ReturnType<typeof totalsOf>) {
  const plan = planPages(totals);
  if (!plan.withinCap) throw new Error(`refused ${plan.countedPages} pages`);
  return plan.pages;
}

describe('planPages', () => {
  test.each<[string, ReturnType<typeof totalsOf>, number, number]>([
    ['the worked example', totalsOf(120, 4000, 700, 50, 400), 106, 101],
    ['empty endpoints counting one page each', totalsOf(0, 0, 0, 0, 0), 5, 0],
    ['totals just past a page', totalsOf(51, 1, 0, 100, 101), 2 + 1 + 1 + 2 + 3, 1 + 0 + 0 + 1 + 2],
    ['exactly the cap', totalsOf(1496 * 50, 0, 0, 0, 0), 1500, 1495],
    ['a negative zero and a negative total, as empty endpoints', totalsOf(-0, -1, 0, 0, 0), 5, 0],
    ['a fractional total, rounded up', totalsOf(120.5, 0, 0, 0, 0), 7, 2],
  ])('%s', (_, totals, counted, listed) => {
    expect(planPages(totals).countedPages).toBe(counted);
    expect(listedPages(totals)).toHaveLength(listed);
  });

  test.each<[string, ReturnType<typeof totalsOf>, number]>([
    ['one page past the cap', totalsOf(1497 * 50, 0, 0, 0, 0), 1501],
    ['the largest exact total', totalsOf(LARGEST, 0, 0, 0, 0), 180_143_985_094_820 + 4],
    ['the largest exact total everywhere', totalsOf(LARGEST, LARGEST, LARGEST, LARGEST, LARGEST), 5 * 180_143_985_094_820],
    ['a total past exact integers', totalsOf(2 ** 53, 0, 0, 0, 0), 180_143_985_094_820 + 4],
    ['an infinite total', totalsOf(Infinity, 0, 0, 0, 0), Infinity],
    ['a total that is no number', totalsOf(NaN, 0, 0, 0, 0), NaN],
  ])('refuses %s, counting without listing', (_, totals, counted) => {
    expect(planPages(totals)).toEqual({ withinCap: false, countedPages: counted });
  });

  test('lists offsets from 50 endpoint by endpoint in the fixed order', () => {
    expect(listedPages(totalsOf(120, 0, 51, 50, 0))).toEqual([
      { endpoint: 'npcs', offset: 50 },
      { endpoint: 'npcs', offset: 100 },
      { endpoint: 'subAreas', offset: 50 },
    ]);
  });
});

describe('page accounting: properties at the extremes', () => {
  const total = fc.oneof(fc.integer({ min: 0, max: 80_000 }), fc.maxSafeInteger(), edgeNumber);
  const totals = fc.record({ npcs: total, objectives: total, subAreas: total, areas: total, zaaps: total });

  test('lists pages only within the cap, each below its total, one per counted page after the first ones', () => {
    fc.assert(
      fc.property(totals, (announced) => {
        const plan = planPages(announced);
        if (!plan.withinCap) return;
        expect(plan.countedPages).toBeLessThanOrEqual(PAGE_CAP);
        expect(plan.pages).toHaveLength(plan.countedPages - ENDPOINTS.length);
        for (const { endpoint, offset } of plan.pages) {
          expect(offset % 50 === 0 && offset > 0 && offset < announced[endpoint]).toBe(true);
        }
      }),
      { numRuns: 500 },
    );
  });

  test('a first page announcing any total gives its records, the pages error or a shape error', async () => {
    await fc.assert(
      fc.asyncProperty(fc.oneof(fc.integer({ min: 0, max: 300 }), fc.integer({ min: 0, max: 2 ** 53 - 1 }), edgeNumber), async (npcs) => {
        const { catalog, error, api } = await download({ totals: totalsOf(npcs, 0, 0, 0, 0) });
        if (!Number.isSafeInteger(npcs) || npcs < 0) {
          expect(veltraDbReasonOf(error)).toBeNull();
          expect((error as Error).message).toMatch(/^unexpected page shape/);
          return;
        }
        const counted = 4 + Math.max(1, Math.ceil(npcs / 50));
        if (counted > PAGE_CAP) {
          expect(veltraDbReasonOf(error)).toEqual({ kind: 'pages', pages: counted });
          expect(api.requested).toHaveLength(6);
          return;
        }
        expect(error).toBeUndefined();
        expect(catalog?.npcs).toHaveLength(npcs);
      }),
      { numRuns: 60 },
    );
  });
});

describe('downloadCatalog progress and requests', () => {
  test.each<[string, ReturnType<typeof totalsOf>, number]>([
    ['the worked example', totalsOf(120, 4000, 700, 50, 400), 101],
    ['nothing beyond the first pages', totalsOf(50, 0, 3, 50, 0), 0],
    ['fewer listed pages than workers', totalsOf(151, 0, 0, 0, 60), 4],
  ])('reports (0, 1), (6, steps), then one step per page for %s', async (_, totals, listed) => {
    const { error, progress, api } = await download({ totals, latency: (url) => url.length % 7 });
    expect(error).toBeUndefined();
    const steps = 6 + listed;
    const expected: [number, number][] = [[0, 1]];
    for (let done = 6; done <= steps; done++) expected.push([done, steps]);
    expect(progress).toEqual(expected);
    expect(api.requested).toHaveLength(steps - 1 + 1);
  });

  test('sends the version and first pages together, then never more than six requests at once', async () => {
    const { api } = await download({ totals: totalsOf(120, 4000, 700, 50, 400), latency: (url) => 5 + (url.length % 11) });
    expect(api.requested.slice(0, 6)).toEqual([
      `${FAKE_BASE}version`,
      ...ENDPOINTS.map(({ key }) => pageUrl(FAKE_BASE, key, 0)),
    ]);
    expect(api.maxInFlight).toBe(6);
  });

  test('requests the remaining pages in list order', async () => {
    const { api } = await download({ totals: totalsOf(120, 0, 51, 0, 0) });
    expect(api.requested.slice(6)).toEqual([
      pageUrl(FAKE_BASE, 'npcs', 50),
      pageUrl(FAKE_BASE, 'npcs', 100),
      pageUrl(FAKE_BASE, 'subAreas', 50),
    ]);
  });

  test.each<[string, ReturnType<typeof totalsOf>, number | null]>([
    ['1501 counted pages fail before any further page', totalsOf(1497 * 50, 0, 0, 0, 0), 1501],
    ['1501 pages spread over the endpoints fail too', totalsOf(500 * 50, 500 * 50, 499 * 50, 1, 1), 1501],
    ['a first page announcing 2^53 − 1 records fails at once', totalsOf(LARGEST, 0, 0, 0, 0), 180_143_985_094_824],
    ['exactly 1500 counted pages are accepted', totalsOf(1496 * 50, 0, 0, 0, 0), null],
  ])('%s', async (_, totals, refusedPages) => {
    const { error, api, progress } = await download({ totals });
    if (refusedPages === null) {
      expect(error).toBeUndefined();
      expect(api.requested).toHaveLength(1 + 1500);
      return;
    }
    expect(error).toBeInstanceOf(VeltraDbError);
    expect(veltraDbReasonOf(error)).toEqual({ kind: 'pages', pages: refusedPages });
    expect((error as Error).message).toBe(`VeltraDB announced ${refusedPages} pages instead of about 300`);
    expect(api.requested).toHaveLength(6);
    expect(progress).toEqual([[0, 1]]);
  });
});

describe('downloadCatalog failures', () => {
  const versionAnswer = (answer: unknown) => (url: string) => (url.endsWith('version') ? { answer } : undefined);
  const firstNpcPage = (answer: unknown) => (url: string) => (url === pageUrl(FAKE_BASE, 'npcs', 0) ? { answer } : undefined);

  test.each<[string, FakeApiOptions['override']]>([
    ['an empty version', versionAnswer('')],
    ['a version that is a number', versionAnswer(3)],
    ['a version that is null', versionAnswer(null)],
    ['a page that is an array', firstNpcPage([])],
    ['a page with a negative total', firstNpcPage({ total: -1, data: [] })],
    ['a page with a fractional total', firstNpcPage({ total: 1.5, data: [] })],
    ['a page with a total as text', firstNpcPage({ total: '10', data: [] })],
    ['a page with a total past exact integers', firstNpcPage({ total: 2 ** 53, data: [] })],
    ['a page whose total overflowed to infinity when parsed', firstNpcPage(JSON.parse('{"total": 1e309, "data": []}'))],
    ['a page whose total is no number', firstNpcPage({ total: NaN, data: [] })],
    ['a page without data', firstNpcPage({ total: 10 })],
    ['a page whose data is an object', firstNpcPage({ total: 10, data: {} })],
  ])('fails at once without a reason on %s', async (_, override) => {
    const { error, api, progress } = await download({ totals: totalsOf(120, 0, 0, 0, 0), override });
    expect(error).toBeInstanceOf(Error);
    expect(veltraDbReasonOf(error)).toBeNull();
    expect(api.requested).toHaveLength(6);
    expect(progress).toEqual([[0, 1]]);
  });

  test('fails with the first failing page and reports nothing after it', async () => {
    const failing = pageUrl(FAKE_BASE, 'objectives', 500);
    const { error, progress, api } = await download({
      totals: totalsOf(0, 4000, 0, 0, 0),
      // The failing page answers first; the five other workers are still waiting.
      latency: (url) => (url === failing ? 1 : 50),
      override: (url) => (url === failing ? { error: new Error(`HTTP 503 ${url}`) } : undefined),
    });
    expect((error as Error).message).toBe(`HTTP 503 ${failing}`);
    // Six pages came in before the failure; the five still in flight when it came report nothing.
    expect(progress).toEqual([[0, 1], [6, 85], [7, 85], [8, 85], [9, 85], [10, 85], [11, 85], [12, 85]]);
    // No page is started after the failure.
    expect(api.requested).toHaveLength(6 + 12);
    expect(api.requested.indexOf(failing)).toBe(6 + 9);
  });

  test('a failing first page fails the download', async () => {
    const { error } = await download({
      override: (url) => (url.includes('areas?') ? { error: new Error('HTTP 500 areas') } : undefined),
    });
    expect((error as Error).message).toBe('HTTP 500 areas');
  });
});

describe('downloadCatalog result', () => {
  test('appends pages in list order whatever order they arrive in', async () => {
    const hints = Array.from({ length: 150 }, (_, i) => ({ id: i, x: i, y: 0, mapId: i, subareaId: 1, worldMapId: 1 }));
    // The same place listed on the second and third page: the earlier listing must win.
    hints[60] = { ...hints[60], x: 7, y: 7 };
    hints[120] = { ...hints[120], x: 7, y: 7 };
    const { catalog } = await download({
      records: { zaaps: hints },
      latency: (url) => 1000 - Number(/\$skip=(\d+)/.exec(url)?.[1]),
    });
    expect(catalog?.zaaps.map((z) => z.mapId)).toEqual(hints.map((h) => h.mapId).filter((id) => id !== 120));
  });

  test('builds a valid catalog with the fetched version, dropping bad records', async () => {
    const { catalog } = await download({
      version: '2.71.3',
      records: {
        npcs: [{ id: 2, name: { fr: 'Bob' } }, { id: 0, name: {} }, { id: 1, name: 'Alice' }, { id: 3, name: null }],
        objectives: [{ id: 1, mapId: 44, parameters: { parameter0: 2 }, map: { posX: 1, posY: -1, subAreaId: 5, worldMap: 1 } }],
        subAreas: [{ id: 5, areaId: 6, associatedZaapMapId: 0, name: { fr: 'Port' } }],
        areas: [{ id: 6, name: { fr: 'Astrub' } }, { id: 'x' }],
        zaaps: [{ id: 1, x: 1, y: -1, mapId: 44, subareaId: 5, worldMapId: 1 }],
      },
    });
    expect(catalog).toMatchObject({ format: 1, version: '2.71.3', fetchedAt: '2026-03-01T18:04:09.512Z' });
    expect(catalog?.npcs.map((n) => n.id)).toEqual([3, 2]);
    expect(catalog?.npcs[1].positions).toEqual([{ x: 1, y: -1, mapId: 44, worldMap: 1, subAreaId: 5 }]);
    expect(catalog?.areas).toHaveLength(1);
    expect(validateCatalog(catalog)).toEqual(catalog);
  });
});
