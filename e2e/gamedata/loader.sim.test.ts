import { describe, expect, test } from 'vitest';
import type { FaultRule } from '../../tools/veltra-sim/simulator';
import { validateCatalog } from '../../ui/gamedata/catalog';
import { downloadCatalog, fetchJson, readStoredCatalog, startGameData, veltraDbReasonOf } from '../../ui/gamedata/loader';
import { NAME_MAX_LENGTH } from '../../ui/gamedata/apiRecords';
import { fakeHost } from '../../ui/gamedata/testing/fixtures';
import { simulatedApiForFile } from '../../ui/gamedata/testing/simulatedApi';

const api = simulatedApiForFile();

/** Requests the simulator has seen, by kind ("version", "npcs", "hints", …). */
async function requestCounts(): Promise<Record<string, number>> {
  const stats = (await api().simulator.stats()) as { byKind: Record<string, number> };
  return { ...stats.byKind };
}

const ENDPOINT_KINDS = ['npcs', 'quest-objectives', 'subareas', 'areas', 'hints'];

function pageRequestsBetween(before: Record<string, number>, after: Record<string, number>): number {
  return ENDPOINT_KINDS.reduce((sum, kind) => sum + (after[kind] ?? 0) - (before[kind] ?? 0), 0);
}

describe('game data against the simulator', () => {
  test('downloads once, starts from the stored catalog, and refreshes when the version changes', async () => {
    const host = fakeHost(null);

    // First launch: full download with progress, stored whole.
    const progress: [number, number][] = [];
    const first = await startGameData(host, fetchJson, (done, total) => progress.push([done, total]), {
      baseUrl: api().apiBase,
    });
    expect(progress[0]).toEqual([0, 1]);
    const [lastDone, steps] = progress.at(-1) ?? [0, 0];
    expect(lastDone).toBe(steps);
    expect(progress).toHaveLength(1 + steps - 5);
    expect(host.saves).toHaveLength(1);
    const stored = await readStoredCatalog(host);
    expect(stored).not.toBeNull();
    expect(validateCatalog(JSON.parse(JSON.stringify(host.stored)))).toEqual(stored);
    expect(first.base.version).toBe(stored?.version);
    expect(first.base.npcs.length).toBeGreaterThan(100);
    expect(first.base.zaaps.length).toBeGreaterThan(0);
    const placed = first.base.npcs.filter((entry) => entry.positions.length > 0);
    expect(placed.length, 'quest objectives must come with their map').toBeGreaterThan(0);
    expect(placed.some((entry) => entry.positions.some((place) => place.zaap !== null))).toBe(true);
    expect(await first.refresh).toBeNull();

    // Next launch, same data version: only the version is asked for.
    const beforeSecond = await requestCounts();
    const secondProgress: [number, number][] = [];
    const second = await startGameData(host, fetchJson, (done, total) => secondProgress.push([done, total]), {
      baseUrl: api().apiBase,
    });
    // The first index holds only the NPCs asked for (none here); the whole one follows when run.
    expect(second.base).toMatchObject({ complete: false, npcs: [] });
    const secondWhole = await second.whole?.run();
    expect(secondWhole?.npcs.length).toBe(first.base.npcs.length);
    expect(await second.refresh).toBeNull();
    const afterSecond = await requestCounts();
    expect(pageRequestsBetween(beforeSecond, afterSecond)).toBe(0);
    expect((afterSecond.version ?? 0) - (beforeSecond.version ?? 0)).toBe(1);
    expect(secondProgress).toEqual([]);
    expect(host.saves).toHaveLength(1);

    // The API moves to a new version: the stored index comes first, the new one in the background.
    const newVersion = `${stored?.version}-next`;
    await api().simulator.setVersion(newVersion);
    const third = await startGameData(host, fetchJson, () => undefined, { baseUrl: api().apiBase });
    expect(third.base.version).toBe(stored?.version);
    const refreshed = await third.refresh;
    expect(refreshed?.version).toBe(newVersion);
    expect(refreshed?.npcs.length).toBe(first.base.npcs.length);
    expect(host.saves).toHaveLength(2);
    expect((await readStoredCatalog(host))?.version).toBe(newVersion);
  });

  test('a page endpoint answering 503 every time fails a first start without a reason', async () => {
    await api().simulator.setFaults({ failStatus: 503, failPathPrefix: '/areas' });
    try {
      const host = fakeHost(null);
      const failure = await startGameData(host, fetchJson, () => undefined, { baseUrl: api().apiBase }).then(
        () => null,
        (error: unknown) => error,
      );
      expect(failure).toBeInstanceOf(Error);
      expect((failure as Error).message).toMatch(/^HTTP 503 .*areas\?/);
      expect(veltraDbReasonOf(failure)).toBeNull();
      expect(host.saves).toEqual([]);
    } finally {
      await api().simulator.setFaults({});
    }
  });

  test('announced totals past the page cap fail with the page count', async () => {
    await api().simulator.setFaults({ hugeTotals: true });
    try {
      const failure = await startGameData(fakeHost(null), fetchJson, () => undefined, { baseUrl: api().apiBase }).then(
        () => null,
        (error: unknown) => error,
      );
      const reason = veltraDbReasonOf(failure);
      expect(reason?.kind).toBe('pages');
      expect(reason?.kind === 'pages' && reason.pages).toBeGreaterThan(1500);
    } finally {
      await api().simulator.setFaults({});
    }
  });

  test('the size caps leave the whole real data set: the same catalog as a download without them', async () => {
    const now = () => new Date(0);
    const capped = await downloadCatalog(fetchJson, () => undefined, { baseUrl: api().apiBase, now });
    const uncapped = await downloadCatalog((url) => fetchJson(url, { maxBytes: Number.POSITIVE_INFINITY }), () => undefined, {
      baseUrl: api().apiBase,
      now,
    });
    expect(capped.npcs.length).toBeGreaterThan(3000);
    expect(capped).toEqual(uncapped);
  });

  test.each<[string, FaultRule]>([
    ['a gzip bomb on the version', { kind: 'gzipBomb', pathPrefix: '/version' }],
    ['an HTML page with status 200 for a page of areas', { kind: 'html', pathPrefix: '/areas' }],
    ['a name of 50 MB in a page of NPCs', { kind: 'longName', pathPrefix: '/npcs' }],
  ])('%s fails a first start as unreadable, storing nothing', async (_, rule) => {
    await api().simulator.setFaults({ rules: [rule] });
    try {
      const host = fakeHost(null);
      const failure = await startGameData(host, fetchJson, () => undefined, { baseUrl: api().apiBase }).then(
        () => null,
        (error: unknown) => error,
      );
      expect(veltraDbReasonOf(failure)).toEqual({ kind: 'unreadable' });
      expect(host.saves).toEqual([]);
    } finally {
      await api().simulator.setFaults({});
    }
  });

  test('a name past the length bound drops only its NPC', async () => {
    const baseUrl = api().apiBase;
    const whole = await downloadCatalog(fetchJson, () => undefined, { baseUrl });
    const firstNpc = ((await fetchJson(`${baseUrl}npcs?$select[]=id&$sort[id]=1&$limit=1`)) as { data: { id: number }[] }).data[0].id;
    try {
      await api().simulator.setFaults({ rules: [{ kind: 'longName', bytes: NAME_MAX_LENGTH + 1, next: 1, pathPrefix: '/npcs' }] });
      const catalog = await downloadCatalog(fetchJson, () => undefined, { baseUrl });
      expect(catalog.npcs.map((npc) => npc.id)).toEqual(whole.npcs.map((npc) => npc.id).filter((id) => id !== firstNpc));
    } finally {
      await api().simulator.setFaults({});
    }
  });
});
