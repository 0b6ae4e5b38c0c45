import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { readStoredCatalog, startGameData, VeltraDbError, withStoredCatalogRead } from './loader';
import { FAKE_BASE, fakeApi, type FakeApiOptions } from './testing/fakeApi';
import { fakeHost, sampleCatalog } from './testing/fixtures';

const API_RECORDS: FakeApiOptions['records'] = {
  npcs: [{ id: 1, name: { fr: 'Nouveau' } }],
  zaaps: [{ id: 1, x: 3, y: 3, mapId: 9, subareaId: 1, worldMapId: 1 }],
};

function start(host: ReturnType<typeof fakeHost>, api: ReturnType<typeof fakeApi>, firstNpcIds?: ReadonlySet<number>) {
  const progress: [number, number][] = [];
  const started = startGameData(host, api.request, (done, total) => progress.push([done, total]), { baseUrl: FAKE_BASE }, firstNpcIds);
  return { started, progress };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('readStoredCatalog', () => {
  test.each<[string, ReturnType<typeof fakeHost>, boolean]>([
    ['nothing stored', fakeHost(null), false],
    ['a host that fails to read', fakeHost(sampleCatalog(), { loadFails: true }), false],
    ['a document with format 2', fakeHost({ ...sampleCatalog(), format: 2 }), false],
    ['a valid document', fakeHost(sampleCatalog()), true],
  ])('with %s', async (_, host, valid) => {
    expect(await readStoredCatalog(host)).toEqual(valid ? sampleCatalog() : null);
  });

  test('drops stray keys of the stored document', async () => {
    expect(await readStoredCatalog(fakeHost({ ...sampleCatalog(), comment: 'x' }))).toEqual(sampleCatalog());
  });
});

describe('withStoredCatalogRead', () => {
  test('the first read is the early one; a retry reads the store again', async () => {
    const host = fakeHost(sampleCatalog());
    const early = Promise.resolve({ ...sampleCatalog(), version: 'read early' });
    const services = withStoredCatalogRead(host, early);
    expect(await services.loadCatalog()).toMatchObject({ version: 'read early' });
    expect(await services.loadCatalog()).toEqual(sampleCatalog());
  });

  test('an early read that failed counts as no stored catalog, and nothing goes unhandled', async () => {
    const services = withStoredCatalogRead(fakeHost(sampleCatalog()), Promise.reject(new Error('store unreadable')));
    expect(await readStoredCatalog(services)).toBeNull();
    expect(await readStoredCatalog(services)).toEqual(sampleCatalog());
  });
});

describe('startGameData without a usable stored catalog', () => {
  test.each<[string, ReturnType<typeof fakeHost>]>([
    ['nothing stored', fakeHost(null)],
    ['a stored document with an empty version', fakeHost({ ...sampleCatalog(), version: '' })],
    ['a host that fails to read', fakeHost(sampleCatalog(), { loadFails: true })],
  ])('downloads with progress, stores and indexes, with %s', async (_, host) => {
    const api = fakeApi({ version: 'v2', records: API_RECORDS });
    const { started, progress } = start(host, api);
    await vi.runAllTimersAsync();
    const { base, refresh } = await started;
    expect(base.version).toBe('v2');
    expect(base.npcs.map((e) => e.npc.names.fr)).toEqual(['Nouveau']);
    expect(progress).toEqual([[0, 1], [6, 6]]);
    expect(host.saves).toHaveLength(1);
    expect(host.stored).toMatchObject({ format: 1, version: 'v2' });
    expect(await refresh).toBeNull();
  });

  test('goes on with the downloaded catalog when storing it fails', async () => {
    const host = fakeHost(null, { saveFails: true });
    const { started } = start(host, fakeApi({ version: 'v2', records: API_RECORDS }));
    await vi.runAllTimersAsync();
    expect((await started).base.version).toBe('v2');
    expect(host.saves).toHaveLength(1);
  });

  test('a catalog that cannot be stored is downloaded once, tried once to store, and nothing more is asked', async () => {
    const host = fakeHost(null, { saveFails: true });
    const api = fakeApi({ version: 'v2', records: API_RECORDS });
    const { started } = start(host, api);
    await vi.runAllTimersAsync();
    const { base, refresh } = await started;
    expect(await refresh).toBeNull();
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(base.npcs.map((e) => e.npc.names.fr)).toEqual(['Nouveau']);
    expect(api.requested.filter((url) => url === `${FAKE_BASE}version`)).toHaveLength(1);
    expect(api.requested).toHaveLength(6);
    expect(host.saves).toHaveLength(1);
  });

  test.each<[string, FakeApiOptions, (error: unknown) => void]>([
    [
      'too many pages',
      { totals: { npcs: 1501 * 50 } },
      (error) => expect(error).toMatchObject({ name: 'VeltraDbError', reason: { kind: 'pages', pages: 1505 } }),
    ],
    [
      'a failing request',
      { override: (url) => (url.endsWith('version') ? { error: new Error(`HTTP 503 ${url}`) } : undefined) },
      (error) => expect(error).not.toBeInstanceOf(VeltraDbError),
    ],
  ])('fails the start on %s and stores nothing', async (_, options, check) => {
    const host = fakeHost(null);
    const { started } = start(host, fakeApi(options));
    const outcome = started.then(
      () => undefined,
      (error: unknown) => error,
    );
    await vi.runAllTimersAsync();
    check(await outcome);
    expect(host.saves).toEqual([]);
  });
});

describe('startGameData with a valid stored catalog', () => {
  test('gives a first index of the NPCs asked for before any answer from the API, and the whole one when run', async () => {
    const host = fakeHost(sampleCatalog('v1'));
    const api = fakeApi({ version: 'v1', latency: () => 60_000 });
    const { started, progress } = start(host, api, new Set([9]));
    const { base, whole } = await started;
    expect(base).toMatchObject({ version: 'v1', complete: false });
    expect(base.npcs.map((e) => e.npc.id)).toEqual([9]);
    expect(base.zaaps).toHaveLength(2);
    const running = whole?.run();
    await vi.runAllTimersAsync();
    const wholeIndex = await running;
    expect(wholeIndex).toMatchObject({ version: 'v1', complete: true });
    expect(wholeIndex?.npcs.map((e) => e.npc.id)).toEqual([7, 9]);
    expect(whole?.now()).toBe(wholeIndex);
    expect(progress).toEqual([]);
    expect(api.requested).toEqual([`${FAKE_BASE}version`]);
  });

  test('a downloaded catalog is whole at once', async () => {
    const { started } = start(fakeHost(null), fakeApi({ version: 'v2', records: API_RECORDS }), new Set([1]));
    await vi.runAllTimersAsync();
    const { base, whole } = await started;
    expect(base.complete).toBe(true);
    expect(whole).toBeUndefined();
  });

  test('refreshes to nothing when the API has the same version', async () => {
    const host = fakeHost(sampleCatalog('v1'));
    const api = fakeApi({ version: 'v1', records: API_RECORDS });
    const { started } = start(host, api);
    const { refresh } = await started;
    await vi.runAllTimersAsync();
    expect(await refresh).toBeNull();
    expect(api.requested).toEqual([`${FAKE_BASE}version`]);
    expect(host.saves).toEqual([]);
  });

  test.each([
    ['a new version', 'v2'],
    ['a version differing by a trailing space', 'v1 '],
  ])('downloads, stores and hands over a new index on %s, without progress', async (_, apiVersion) => {
    const host = fakeHost(sampleCatalog('v1'));
    const api = fakeApi({ version: apiVersion, records: API_RECORDS });
    const { started, progress } = start(host, api);
    const { base, refresh } = await started;
    await vi.runAllTimersAsync();
    const refreshed = await refresh;
    expect(refreshed?.version).toBe(apiVersion);
    expect(refreshed?.complete).toBe(true);
    expect(refreshed?.npcs.map((e) => e.npc.names.fr)).toEqual(['Nouveau']);
    expect(base.version).toBe('v1');
    expect(progress).toEqual([]);
    expect(host.stored).toMatchObject({ version: apiVersion });
  });

  test.each<[string, FakeApiOptions['override']]>([
    ['the version request fails', (url) => (url.endsWith('version') ? { error: new Error('HTTP 502') } : undefined)],
    ['the version is not a text', (url) => (url.endsWith('version') ? { answer: 2 } : undefined)],
    ['a page of the download fails', (url) => (url.includes('areas?') ? { error: new Error('HTTP 500') } : undefined)],
  ])('refreshes to nothing and keeps the stored catalog when %s', async (_, override) => {
    const host = fakeHost(sampleCatalog('v1'));
    const { started } = start(host, fakeApi({ version: 'v2', records: API_RECORDS, override }));
    const { refresh } = await started;
    await vi.runAllTimersAsync();
    expect(await refresh).toBeNull();
    expect(host.saves).toEqual([]);
    expect(host.stored).toEqual(sampleCatalog('v1'));
  });

  test('hands over the new index even when storing it fails', async () => {
    const host = fakeHost(sampleCatalog('v1'), { saveFails: true });
    const { started } = start(host, fakeApi({ version: 'v2', records: API_RECORDS }));
    const { refresh } = await started;
    await vi.runAllTimersAsync();
    expect((await refresh)?.version).toBe('v2');
  });
});

describe('startGameData from a first frame', () => {
  /** A host whose stored catalog answers only when `answer` is called. */
  function slowStore(stored: unknown) {
    const host = fakeHost(stored);
    let answer: () => void = () => undefined;
    let reads = 0;
    const answered = new Promise<void>((done) => (answer = done));
    const read = host.loadCatalog;
    host.loadCatalog = async () => {
      reads += 1;
      await answered;
      return read();
    };
    return { host, answer: () => answer(), reads: () => reads };
  }
  const frameOf = (catalog: ReturnType<typeof sampleCatalog>, ids: number[]) => ({ ...catalog, npcs: catalog.npcs.filter((npc) => ids.includes(npc.id)) });

  function startFromFrame(host: ReturnType<typeof fakeHost>, api: ReturnType<typeof fakeApi>, frame = frameOf(sampleCatalog('v1'), [9])) {
    const progress: [number, number][] = [];
    const started = startGameData(host, api.request, (done, total) => progress.push([done, total]), { baseUrl: FAKE_BASE }, new Set([9]), frame);
    return { started, progress };
  }

  test('shows the first frame before the stored catalog is read, which is read only once the whole index is asked for', async () => {
    const store = slowStore(sampleCatalog('v1'));
    const api = fakeApi({ version: 'v1' });
    const { base, whole, refresh } = await startFromFrame(store.host, api).started;
    expect(base).toMatchObject({ version: 'v1', complete: false });
    expect(base.npcs.map((entry) => entry.npc.id)).toEqual([9]);
    expect(store.reads()).toBe(0);

    const running = whole!.run();
    await vi.runAllTimersAsync();
    expect(store.reads()).toBe(1);
    store.answer();
    await vi.runAllTimersAsync();
    expect((await running).npcs.map((entry) => entry.npc.id)).toEqual([7, 9]);
    expect(await refresh).toBeNull();
    expect(api.requested).toEqual([`${FAKE_BASE}version`]);
  });

  test('a search before the catalog is read gets nothing at once, and the whole index in one go as soon as it comes', async () => {
    const store = slowStore(sampleCatalog('v1'));
    const { whole } = await startFromFrame(store.host, fakeApi({ version: 'v1' })).started;
    expect(whole!.now()).toBeNull();
    expect(store.reads()).toBe(1);
    store.answer();
    // Settled with the read itself, in its promise callbacks: no slice, no task, no timer.
    let index = null;
    for (let turn = 0; turn < 50 && index === null; turn++) {
      await Promise.resolve();
      index = whole!.now();
    }
    expect(index).toMatchObject({ complete: true });
    expect(store.reads()).toBe(1);
  });

  test('downloads the catalog when it is gone from the store, without progress, and checks no version', async () => {
    const host = fakeHost(null);
    const api = fakeApi({ version: 'v2', records: API_RECORDS });
    const { started, progress } = startFromFrame(host, api);
    const { base, whole, refresh } = await started;
    expect(base.version).toBe('v1');
    const running = whole!.run();
    await vi.runAllTimersAsync();
    expect((await running).version).toBe('v2');
    expect(host.stored).toMatchObject({ version: 'v2' });
    expect(await refresh).toBeNull();
    expect(progress).toEqual([]);
    expect(api.requested.filter((url) => url.endsWith('version'))).toHaveLength(1);
  });

  test('the whole index fails when the catalog is gone and cannot be downloaded', async () => {
    const api = fakeApi({ version: 'v2', records: API_RECORDS, override: (url) => (url.includes('areas?') ? { error: new Error('HTTP 500') } : undefined) });
    const { whole } = await startFromFrame(fakeHost(null), api).started;
    const running = whole!.run();
    const failed = expect(running).rejects.toThrow();
    await vi.runAllTimersAsync();
    await failed;
  });

  test('refreshes a stored catalog of an older version behind the first frame', async () => {
    const host = fakeHost(sampleCatalog('v1'));
    const { whole, refresh } = await startFromFrame(host, fakeApi({ version: 'v2', records: API_RECORDS })).started;
    void whole!.run();
    await vi.runAllTimersAsync();
    expect((await refresh)?.version).toBe('v2');
    expect(host.stored).toMatchObject({ version: 'v2' });
  });
});
