import { test } from 'vitest';
import { validateCatalog, type Catalog } from '../ui/gamedata/catalog';
import { buildIndex } from '../ui/gamedata/catalogIndex';
import { buildCatalog, type EndpointLists } from '../ui/gamedata/buildCatalog';
import { downloadCatalog, ENDPOINTS, pageUrl, PAGE_SIZE, planPages, REQUESTS_IN_FLIGHT, versionUrl } from '../ui/gamedata/download';
import { fetchJson, type FetchJson } from '../ui/gamedata/request';
import { simulatedApiForFile } from '../ui/gamedata/testing/simulatedApi';
import { median } from './support/stats';

const LATENCY_MS = 20;
const DOWNLOAD_GOAL_RATIO = 1.15;
const DOWNLOAD_RUNS = 3;
const INDEX_RUNS = 15;

const api = simulatedApiForFile();

function timed<T>(run: () => T): { value: T; ms: number } {
  const start = performance.now();
  const value = run();
  return { value, ms: performance.now() - start };
}

/** Every record of every endpoint, fetched plainly, to time the catalog build on its own. */
async function fetchAllLists(request: FetchJson): Promise<EndpointLists> {
  const lists = {} as Record<keyof EndpointLists, unknown[]>;
  for (const { key } of ENDPOINTS) {
    lists[key] = [];
    for (let offset = 0, total = 1; offset < total; offset += PAGE_SIZE) {
      const page = (await request(pageUrl(api().apiBase, key, offset))) as { total: number; data: unknown[] };
      total = page.total;
      lists[key].push(...page.data);
    }
  }
  return lists;
}

/** The download's requests on its schedule with nothing but fetch and JSON.parse: what HTTP in node allows here. */
async function bareDownload(firstBatch: string[], pooled: string[]): Promise<void> {
  const get = async (url: string) => JSON.parse(await (await fetch(url, { headers: { Accept: 'application/json' } })).text()) as unknown;
  await Promise.all(firstBatch.map(get));
  let next = 0;
  const worker = async () => {
    while (next < pooled.length) await get(pooled[next++]);
  };
  await Promise.all(Array.from({ length: REQUESTS_IN_FLIGHT }, worker));
}

test('catalog download against its ideal under injected latency', async () => {
  const lists = await fetchAllLists(fetchJson);
  const totals = Object.fromEntries(ENDPOINTS.map(({ key }) => [key, lists[key].length])) as Record<keyof EndpointLists, number>;
  const plan = planPages(totals);
  const listedPages = plan.withinCap ? plan.pages.length : 0;
  const buildMs = median(Array.from({ length: 5 }, () => timed(() => buildCatalog(lists, 'bench', new Date())).ms));
  const requestsIdealMs = (1 + Math.ceil(listedPages / REQUESTS_IN_FLIGHT)) * LATENCY_MS;
  const idealMs = requestsIdealMs + buildMs;

  const timeDownloads = async (latencyMs: number, download: () => Promise<unknown>): Promise<number> => {
    await api().simulator.setFaults({ latencyMs });
    const downloadMs: number[] = [];
    try {
      for (let run = 0; run < DOWNLOAD_RUNS; run++) {
        const start = performance.now();
        await download();
        downloadMs.push(performance.now() - start);
      }
    } finally {
      await api().simulator.setFaults({});
    }
    return median(downloadMs);
  };
  const pageClient = () => downloadCatalog(fetchJson, () => undefined, { baseUrl: api().apiBase });
  const measured = await timeDownloads(LATENCY_MS, pageClient);
  const apiBase = api().apiBase;
  const bare = await timeDownloads(LATENCY_MS, () =>
    bareDownload(
      [versionUrl(apiBase), ...ENDPOINTS.map(({ key }) => pageUrl(apiBase, key, 0))],
      plan.withinCap ? plan.pages.map(({ endpoint, offset }) => pageUrl(apiBase, endpoint, offset)) : [],
    ),
  );
  // Without injected latency: what HTTP and the machine cost on their own.
  const unloaded = await timeDownloads(0, pageClient);
  console.log(
    `gamedata download: ${listedPages + 6} requests, latency ${LATENCY_MS} ms, ` +
      `median ${measured.toFixed(0)} ms over ${DOWNLOAD_RUNS} runs, ideal ${idealMs.toFixed(0)} ms ` +
      `(build ${buildMs.toFixed(1)} ms), ratio ${(measured / idealMs).toFixed(2)} (goal ≤ ${DOWNLOAD_GOAL_RATIO}); ` +
      `without latency ${unloaded.toFixed(0)} ms; the same requests from a bare fetch loop ${bare.toFixed(0)} ms, ` +
      `ratio ${(bare / requestsIdealMs).toFixed(2)} to their ideal ${requestsIdealMs} ms`,
  );
});

test('stored catalog validation and index build', async () => {
  const catalog: Catalog = await downloadCatalog(fetchJson, () => undefined, { baseUrl: api().apiBase });
  const text = JSON.stringify(catalog);
  const parseMs: number[] = [];
  const validateMs: number[] = [];
  const indexMs: number[] = [];
  for (let run = 0; run < INDEX_RUNS; run++) {
    const parsed = timed(() => JSON.parse(text) as unknown);
    const validated = timed(() => validateCatalog(parsed.value));
    if (validated.value === null) throw new Error('the downloaded catalog does not validate');
    const catalogFromStore = validated.value;
    const indexed = timed(() => buildIndex(catalogFromStore));
    parseMs.push(parsed.ms);
    validateMs.push(validated.ms);
    indexMs.push(indexed.ms);
  }
  const loadMs = median(validateMs.map((ms, i) => ms + indexMs[i]));
  console.log(
    `gamedata load: ${(text.length / 1e6).toFixed(2)} MB, ${catalog.npcs.length} NPCs, ${catalog.zaaps.length} zaaps; ` +
      `medians over ${INDEX_RUNS} runs: JSON.parse ${median(parseMs).toFixed(1)} ms, ` +
      `validate ${median(validateMs).toFixed(1)} ms, buildIndex ${median(indexMs).toFixed(1)} ms, ` +
      `validate+index ${loadMs.toFixed(1)} ms = ${(loadMs / median(parseMs)).toFixed(2)} × JSON.parse`,
  );
});
