// The native overlay's first start with an empty cache: from the page's first game-data request to
// the catalog being stored, in the overlay's own web view, under injected latency. Its goal is what
// the web engine allows: the same requests on the same schedule from a bare page in the floor
// program's web view, in the same run, plus the catalog build and store the page timed itself (the
// bare page does neither). Beside it, the download's ideal under the same latency: every round of
// six requests taking exactly the latency, plus the build; that goal holds at the slower latency,
// where waiting dominates, and the faster one is printed for the engine's own share.
//
// The overlay runs with the page probe (bench/probes/page-timeline.js): its "fetch" lines place
// each game-data request, its "command save_catalog" line the store, and the page's own marks
// around the catalog build.
import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { buildDir, eventually, launch, startDesktop, type Desktop } from '../e2e/native/support/desktop';
import { ENDPOINTS, pageUrl, planPages, REQUESTS_IN_FLIGHT, versionUrl, type EndpointKey } from '../ui/gamedata/download';
import { writeFloorDownloadPage, type FloorDownload } from './support/floorDownloadPage';
import { probeEnv, probeLines, simulatorAtPageAddress } from './support/overlayProbe';
import { median } from './support/stats';

const ROUNDS = Number(process.env.PNJ_BENCH_ROUNDS ?? 5);
const LATENCIES_MS = [20, 60];
// Goals: to the bare web view at every latency; to the ideal at this one.
const ENGINE_GOAL = 1.05;
const IDEAL_GOAL = 1.15;
const IDEAL_GOAL_LATENCY_MS = 60;
const apiPaths = new Set(['/version', ...ENDPOINTS.map(({ path }) => `/${path.split('?', 1)[0]}`)]);

interface DownloadTimeline {
  requests: number;
  firstAsked: number;
  lastReceived: number;
  /** Median time from an answer received to the next request asked. */
  refillMs: number;
  buildStarted: number;
  built: number;
  stored: number;
}

/** The first download as the page saw it, once the catalog is stored; null before. */
function downloadTimeline(output: string): DownloadTimeline | null {
  const lines = probeLines(output);
  const store = lines.find((words) => words[0] === 'command' && words[1] === 'save_catalog');
  if (!store) return null;
  const mark = (name: string) => Number(lines.find((words) => words[0] === 'mark' && words[1] === name)?.[2]);
  const requests = lines
    .filter((words) => words[0] === 'fetch' && apiPaths.has(words[1]))
    .map((words) => ({ asked: Number(words[2]), received: Number(words[3]) }));
  // How soon a freed slot is used again: from the latest answer before each later request to it.
  const received = requests.map(({ received: at }) => at).sort((a, b) => a - b);
  const firstAsked = Math.min(...requests.map(({ asked }) => asked));
  const refills = requests
    .filter(({ asked }) => asked > received[0])
    .map(({ asked }) => asked - received.filter((at) => at <= asked).at(-1)!);
  return {
    requests: requests.length,
    firstAsked,
    lastReceived: received.at(-1)!,
    refillMs: median(refills),
    buildStarted: mark('pnj:catalog-build-start'),
    built: mark('pnj:catalog-built'),
    stored: Number(store[3]),
  };
}

/** The download's requests as the page plans them from the simulator's totals. */
async function downloadRequests(apiBase: string): Promise<FloorDownload> {
  const totals = {} as Record<EndpointKey, number>;
  for (const { key } of ENDPOINTS) {
    const page = (await (await fetch(pageUrl(apiBase, key, 0))).json()) as { total: number };
    totals[key] = page.total;
  }
  const plan = planPages(totals);
  if (!plan.withinCap) throw new Error(`the simulator serves ${plan.countedPages} pages, past the download's cap`);
  return {
    firstBatch: [versionUrl(apiBase), ...ENDPOINTS.map(({ key }) => pageUrl(apiBase, key, 0))],
    pooled: plan.pages.map(({ endpoint, offset }) => pageUrl(apiBase, endpoint, offset)),
    workers: REQUESTS_IN_FLIGHT,
  };
}

/** The floor's download: first request asked to last answer parsed. */
async function floorDownload(desktop: Desktop, page: string, expectedRequests: number): Promise<number> {
  const child = spawn(join(buildDir, 'bench-tools/shell-floor'), [page], { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  const exited = new Promise((done) => child.on('exit', done));
  try {
    const words = await eventually(async () => probeLines(output).find((line) => line[0].startsWith('download')), 120_000, 'the floor download');
    if (words[0] !== 'download') throw new Error(`the floor download failed: ${words.slice(1).join(' ')}`);
    if (Number(words[3]) !== expectedRequests) throw new Error(`the floor asked ${words[3]} requests, not ${expectedRequests}`);
    return Number(words[2]) - Number(words[1]);
  } finally {
    child.kill();
    await exited;
  }
}

async function firstDownload(desktop: Desktop): Promise<DownloadTimeline> {
  // An empty cache of its own for every start: no stored catalog, no web view cache.
  const cache = mkdtempSync(join(desktop.home, 'cache-'));
  const overlay = launch(desktop, 'pnj-veltra', { ...probeEnv, XDG_CACHE_HOME: cache });
  try {
    return await eventually(async () => downloadTimeline(overlay.output()), 120_000, 'the downloaded catalog to be stored');
  } finally {
    overlay.process.kill();
    await overlay.exited;
  }
}

const fixed = (value: number, digits = 0) => value.toFixed(digits);
const ratio = (ms: number[], referenceMs: (i: number) => number) => fixed(median(ms.map((value, i) => value / referenceMs(i))), 2);

/** The rounds at one latency, floor and overlay in turn, and their lines. */
async function measureAtLatency(desktop: Desktop, floorPage: string, requests: FloorDownload, latencyMs: number): Promise<string[]> {
  const expectedRequests = requests.firstBatch.length + requests.pooled.length;
  const requestsIdealMs = (1 + Math.ceil(requests.pooled.length / REQUESTS_IN_FLIGHT)) * latencyMs;
  const runs: DownloadTimeline[] = [];
  const floor: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    floor.push(await floorDownload(desktop, floorPage, expectedRequests));
    const run = await firstDownload(desktop);
    if (run.requests !== expectedRequests) throw new Error(`the page asked ${run.requests} game-data requests, not ${expectedRequests}`);
    if (Number.isNaN(run.built - run.buildStarted)) throw new Error('the page marked no catalog build (is the page built from this checkout?)');
    runs.push(run);
  }

  const downloadMs = runs.map((run) => run.stored - run.firstAsked);
  const buildMs = runs.map((run) => run.built - run.buildStarted);
  const storeMs = runs.map((run) => run.stored - run.built);
  const requestsMs = runs.map((run) => run.lastReceived - run.firstAsked);
  const leg = (pick: (run: DownloadTimeline) => number) => fixed(median(runs.map(pick)));
  const idealGoal = latencyMs === IDEAL_GOAL_LATENCY_MS ? `goal ≤ ${IDEAL_GOAL}` : `its goal is at ${IDEAL_GOAL_LATENCY_MS} ms`;
  return [
    `  at ${latencyMs} ms a request: median ${fixed(median(downloadMs))} ms; ` +
      `bare web view, the same requests: ${fixed(median(floor))} ms, + build ${fixed(median(buildMs))} + store ${fixed(median(storeMs))}, ` +
      `median ratio ${ratio(downloadMs, (i) => floor[i] + buildMs[i] + storeMs[i])} (goal ≤ ${ENGINE_GOAL}); ` +
      `ideal ${fixed(requestsIdealMs + median(buildMs))} ms (${requestsIdealMs} ms of requests + build), median ratio ${ratio(downloadMs, (i) => requestsIdealMs + buildMs[i])} (${idealGoal})`,
    `    legs (medians, ms): requests ${fixed(median(requestsMs))}, ratio ${ratio(requestsMs, (i) => floor[i])} to the bare web view's and ${ratio(requestsMs, () => requestsIdealMs)} to their ideal ` +
      `(the bare web view's ${ratio(floor, () => requestsIdealMs)}; a freed slot asked again after ${leg((run) => run.refillMs)}); last answer to build ` +
      `${leg((run) => run.buildStarted - run.lastReceived)}; build and store as above`,
  ];
}

it('first download in the overlay against the bare web view and its ideal under injected latency', async () => {
  const simulator = await simulatorAtPageAddress();
  const desktop = await startDesktop();
  try {
    const requests = await downloadRequests(`${simulator.baseUrl}/`);
    const floorPage = writeFloorDownloadPage(desktop.home, requests);
    const lines: string[] = [];
    for (const latencyMs of LATENCIES_MS) {
      await simulator.setFaults({ latencyMs });
      lines.push(...(await measureAtLatency(desktop, floorPage, requests, latencyMs)));
    }
    console.log(
      `first download in the overlay, first request to catalog stored: ${requests.firstBatch.length + requests.pooled.length} requests, ${ROUNDS} rounds at each latency, each against the same round's bare web view\n${lines.join('\n')}`,
    );
  } finally {
    await desktop.stop();
    await simulator.stop();
  }
}, 900_000);
