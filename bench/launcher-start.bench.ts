// The native overlay with a stored catalog: process start to the launcher's first interactive frame,
// side by side with a bare GTK + WebKitGTK window's first frame in the same run; then keystroke to
// painted results in the overlay's own web view, typed through the X server, side by side with a bare
// page in the same kind of web view that draws a 50-entry list anew on every input. Both are measured
// in the real case, a launcher showing 20 favourites, and in the empty case beside it, each against
// the same floor of the same run. Starts read the launcher's first frame an earlier start stored for
// their settings, as a player's do; the real case is measured without it too, as after a new catalog.
//
// The overlay runs with a page probe (bench/probes/page-timeline.js) that prints wall-clock
// milestones on the console, written to stdout by the shell, so each leg of the start can be placed
// against the moment the process was spawned.
import { execFile, spawn } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { it } from 'vitest';
import { buildDir, eventually, launch, startDesktop, windowOf, type Desktop } from '../e2e/native/support/desktop';
import { npcIdsNamedBy } from '../ui/settings/reads';
import { checkTiles, emptyCase, FAVORITE_COUNT, favoriteCaseOf, firstFramePath, stageSettings, type FavoriteCase } from './support/favoriteSettings';
import { writeFloorPage, writeKeystrokeFloorPage } from './support/floorPage';
import { launcherInteractive, probeEnv, probeLines, simulatorAtPageAddress, storedCatalogPath } from './support/overlayProbe';
import { median, percentile } from './support/stats';
import { benchQueries as queries } from './support/queries';

const run = promisify(execFile);
const rounds = Number(process.env.PNJ_BENCH_ROUNDS ?? 5);
// Goals, as ratios to the floors measured in the same run.
const START_GOAL = 1.25;
const KEYSTROKE_MEDIAN_GOAL = 1.5;
const KEYSTROKE_P99_GOAL = 2;
const FIRST_FRAME_WAIT_MS = 10_000;

interface StartTimeline {
  navigation: number;
  /** The page's first command: its scripts are evaluated. */
  scriptsRun: number;
  catalogAsked: number;
  catalogAnswered: number;
  catalogChecked: number;
  /** The first index made from the first frame stored beside the catalog; NaN for a start that read the catalog first. */
  firstFrameIndexed: number;
  indexBuilt: number;
  interactive: number;
  /** Tiles the launcher's first interactive frame showed. */
  tiles: number;
}

function startTimeline(output: string, spawnedAt: number): StartTimeline | null {
  const lines = probeLines(output);
  const at = (what: string, word = 1) => {
    const line = lines.find((words) => words[0] === what);
    return line ? Number(line[word]) - spawnedAt : NaN;
  };
  // Read at page load on the page's own scheme; through load_catalog when that read was not taken.
  const catalog =
    lines.find((words) => words[0] === 'fetch' && words[1] === '/stored/catalog.json') ??
    lines.find((words) => words[0] === 'command' && words[1] === 'load_catalog');
  const mark = (name: string) => {
    const line = lines.find((words) => words[0] === 'mark' && words[1] === name);
    return line ? Number(line[2]) - spawnedAt : NaN;
  };
  const interactive = at('interactive');
  // The whole index is built behind the first frame: the start is measured once it is there.
  if (Number.isNaN(interactive) || Number.isNaN(mark('pnj:index-built'))) return null;
  const firstCommand = lines.find((words) => words[0] === 'command');
  return {
    navigation: at('navigation'),
    scriptsRun: firstCommand ? Number(firstCommand[2]) - spawnedAt : NaN,
    catalogAsked: catalog ? Number(catalog[2]) - spawnedAt : NaN,
    catalogAnswered: catalog ? Number(catalog[3]) - spawnedAt : NaN,
    catalogChecked: mark('pnj:stored-catalog-checked'),
    firstFrameIndexed: mark('pnj:first-frame-indexed'),
    indexBuilt: mark('pnj:index-built'),
    interactive,
    tiles: launcherInteractive(output)!.tiles,
  };
}

/** One start with the case's settings staged; a start that drew other tiles than the case's fails the run. */
async function overlayStart(desktop: Desktop, staged: FavoriteCase): Promise<StartTimeline> {
  stageSettings(desktop, staged);
  const spawnedAt = Date.now();
  const overlay = launch(desktop, 'pnj-veltra', probeEnv);
  try {
    const timeline = await eventually(async () => startTimeline(overlay.output(), spawnedAt), 60_000, 'the launcher to be interactive');
    checkTiles(staged, timeline.tiles);
    return timeline;
  } finally {
    overlay.process.kill();
    await overlay.exited;
  }
}

/**
 * The case with the launcher's first frame its settings make: one start with them and without a
 * first frame, until the overlay has stored the first frame made for them. A build that stores none
 * (one made before it had a first frame, run for comparison) gives the case without one.
 */
async function withFirstFrame(desktop: Desktop, staged: FavoriteCase): Promise<FavoriteCase> {
  stageSettings(desktop, { ...staged, firstFrame: undefined });
  const named = JSON.stringify([...npcIdsNamedBy(staged.settings)].sort((a, b) => a - b));
  const storedFrame = () => {
    if (!existsSync(firstFramePath(desktop))) return undefined;
    const text = readFileSync(firstFramePath(desktop), 'utf8');
    return JSON.stringify((JSON.parse(text) as { npcIds?: unknown }).npcIds) === named ? text : undefined;
  };
  const overlay = launch(desktop, 'pnj-veltra', probeEnv);
  try {
    // The first frame is stored with the first save after the whole index is shown.
    await eventually(async () => probeLines(overlay.output()).some((words) => words[0] === 'mark' && words[1] === 'pnj:index-built'), 60_000, 'the whole index');
    const firstFrame = await eventually(async () => storedFrame(), FIRST_FRAME_WAIT_MS, 'the first frame of the case to be stored').catch(() => undefined);
    return { ...staged, firstFrame };
  } finally {
    overlay.process.kill();
    await overlay.exited;
  }
}

function startFloor(desktop: Desktop, page: string) {
  const child = spawn(join(buildDir, 'bench-tools/shell-floor'), [page], { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  const exited = new Promise((done) => child.on('exit', done));
  return {
    output: () => output,
    stop: async () => {
      child.kill();
      await exited;
    },
  };
}

async function floorStart(desktop: Desktop, page: string): Promise<number> {
  const spawnedAt = Date.now();
  const floor = startFloor(desktop, page);
  try {
    const painted = () => probeLines(floor.output()).find((words) => words[0] === 'interactive');
    return await eventually(async () => painted() && Number(painted()![1]) - spawnedAt, 60_000, 'the floor page to paint');
  } finally {
    await floor.stop();
  }
}

/** The keystroke floor's times for the same queries typed the same way. */
async function floorKeystrokes(desktop: Desktop): Promise<number[]> {
  const floor = startFloor(desktop, writeKeystrokeFloorPage(desktop.home));
  try {
    await eventually(async () => probeLines(floor.output()).some((words) => words[0] === 'interactive'), 60_000, 'the keystroke floor');
    const window = (await desktop.x('xdotool', 'search', '--name', '^shell floor$')).split('\n')[0];
    return await typeQueries(desktop, window, floor.output);
  } finally {
    await floor.stop();
  }
}

/** Types the queries into the focused field of `window`, and gives each insertion's time as the page printed it. */
async function typeQueries(desktop: Desktop, window: string, output: () => string): Promise<number[]> {
  const keystrokes = (kind: string) => probeLines(output()).filter((words) => words[0] === 'keystroke' && words[1] === kind);
  await desktop.x('xdotool', 'windowactivate', '--sync', window).catch(() => undefined);
  for (const [index, query] of queries.entries()) {
    // Keys go to the focused window through XTEST: GTK ignores keys sent to a window directly.
    const clearedBefore = keystrokes('deleteContentBackward').length;
    await desktop.x('xdotool', 'key', 'ctrl+a', 'BackSpace');
    // The first query starts from an empty field, which a clear leaves without an input event.
    if (index > 0) await eventually(async () => keystrokes('deleteContentBackward').length > clearedBefore, 10_000, `the query before "${query}" to be cleared`);
    const typedBefore = keystrokes('insertText').length;
    // xdotool reads its text in the locale's encoding: UTF-8 for the accented queries.
    await run('xdotool', ['type', '--delay', '150', '--', query], { env: { ...desktop.env, LC_ALL: 'C.UTF-8' }, timeout: 30_000 });
    // Each character is one insertion; a key the page never saw would leave the figures a sample short.
    await eventually(async () => keystrokes('insertText').length >= typedBefore + [...query].length, 10_000, `every key of "${query}" to reach the page`);
  }
  return keystrokes('insertText').map((words) => Number(words[2]));
}

/** The overlay's keystroke times with the case's settings staged. */
async function overlayKeystrokes(desktop: Desktop, staged: FavoriteCase): Promise<number[]> {
  stageSettings(desktop, staged);
  const typing = launch(desktop, 'pnj-veltra', probeEnv);
  try {
    checkTiles(staged, (await eventually(async () => launcherInteractive(typing.output()), 60_000, 'the launcher')).tiles);
    const keys = await typeQueries(desktop, await windowOf(desktop), typing.output);
    if (keys.length === 0) throw new Error('no keystroke reached the page');
    return keys;
  } finally {
    typing.process.kill();
    await typing.exited;
  }
}

const fixed = (value: number, digits = 0) => value.toFixed(digits);

it('launcher start with a stored catalog, and keystrokes in the web view, with 20 favourites and with none', async () => {
  const simulator = await simulatorAtPageAddress();
  const desktop = await startDesktop();
  try {
    // A first start downloads and stores the catalog; every measured start reads it back, with the
    // favourites chosen from it or with none.
    const catalogFile = storedCatalogPath(desktop);
    await overlayStart(desktop, emptyCase);
    if (!existsSync(catalogFile)) throw new Error('the first start stored no catalog');
    const catalogBytes = statSync(catalogFile).size;
    const favorites = favoriteCaseOf(desktop);
    // Each start reads the first frame an earlier one stored for its settings, as a player's does;
    // the real case is also measured without it, as the first start after a new catalog is.
    const [favoritesFramed, emptyFramed] = [await withFirstFrame(desktop, favorites), await withFirstFrame(desktop, emptyCase)];
    const from = (staged: FavoriteCase) => (staged.firstFrame ? 'from the first frame' : 'from the stored catalog (this build stored no first frame)');
    const cases = [
      ...(favoritesFramed.firstFrame ? [{ name: `${FAVORITE_COUNT} favourites (${favorites.description}), ${from(favoritesFramed)}`, staged: favoritesFramed }] : []),
      { name: `${FAVORITE_COUNT} favourites${favoritesFramed.firstFrame ? '' : ` (${favorites.description})`}, from the stored catalog (no first frame)`, staged: favorites },
      { name: `no favourite, ${from(emptyFramed)}`, staged: emptyFramed },
    ];

    const floorPage = writeFloorPage(desktop.home);
    const starts: StartTimeline[][] = cases.map(() => []);
    const floor: number[] = [];
    for (let round = 0; round < rounds; round++) {
      floor.push(await floorStart(desktop, floorPage));
      // The cases take turns going first, so none always follows the floor.
      const order = cases.map((_, which) => (which + round) % cases.length);
      for (const which of order) starts[which].push(await overlayStart(desktop, cases[which].staged));
    }
    console.log(
      `start to the launcher's first interactive frame (stored catalog, ${catalogBytes} bytes; floor's first frame median ${fixed(median(floor))} ms; ${rounds} rounds):`,
    );
    cases.forEach(({ name }, which) => {
      const overlay = starts[which];
      const leg = (pick: (t: StartTimeline) => number) => fixed(median(overlay.map(pick)));
      const slowest = Math.max(...overlay.map((t) => t.interactive));
      console.log(
        `  with ${name}: overlay median ${leg((t) => t.interactive)} ms, median ratio ${fixed(median(overlay.map((t, i) => t.interactive / floor[i])), 2)} (goal ≤ ${START_GOAL}); ` +
          `slowest ${fixed(slowest)} ms, ${fixed(slowest / median(floor), 2)}× the floor's median (a start held up now and then shows here, not in the median)`,
      );
      const fromFirstFrame = overlay.every((t) => !Number.isNaN(t.firstFrameIndexed));
      const firstIndex = (t: StartTimeline) => (fromFirstFrame ? t.firstFrameIndexed : t.catalogChecked);
      const firstIndexLeg = fromFirstFrame
        ? `first frame read with the settings and indexed ${leg((t) => t.firstFrameIndexed)} (${leg((t) => t.firstFrameIndexed - t.scriptsRun)} after the scripts)`
        : `stored catalog parsed and checked ${leg((t) => t.catalogChecked)} (${leg((t) => t.catalogChecked - Math.max(t.catalogAnswered, t.scriptsRun))} after both it and the scripts were there)`;
      console.log(
        `    legs (medians, ms after spawn): page navigation ${leg((t) => t.navigation)}, its scripts run ${leg((t) => t.scriptsRun)} (${leg((t) => t.scriptsRun - t.navigation)}); stored catalog asked ${leg((t) => t.catalogAsked)}, received ${leg((t) => t.catalogAnswered)} (${leg((t) => t.catalogAnswered - t.catalogAsked)} on the way); ${firstIndexLeg}; launcher interactive ${leg((t) => t.interactive)} (${leg((t) => t.interactive - firstIndex(t))} to render from the first index); whole index built behind it ${leg((t) => t.indexBuilt)} (${leg((t) => t.indexBuilt - t.interactive)} after)`,
      );
    });

    const keys: number[][] = [];
    for (const { staged } of cases) keys.push(await overlayKeystrokes(desktop, staged));
    const floorKeys = await floorKeystrokes(desktop);
    if (floorKeys.length === 0) throw new Error('no keystroke reached the floor page');
    const [floorMedian, floorP99] = [median(floorKeys), percentile(floorKeys, 0.99)];
    console.log(
      `keystroke to painted results in the web view, ${queries.length} queries typed from an empty field; floor (${floorKeys.length} keys, 50 plain entries drawn anew) median ${fixed(floorMedian, 1)} ms, p99 ${fixed(floorP99, 1)} ms:`,
    );
    cases.forEach(({ name }, which) => {
      const [keysMedian, keysP99] = [median(keys[which]), percentile(keys[which], 0.99)];
      console.log(
        `  with ${name}: ${keys[which].length} keys, median ${fixed(keysMedian, 1)} ms, p99 ${fixed(keysP99, 1)} ms; ` +
          `ratios median ${fixed(keysMedian / floorMedian, 2)} (goal ≤ ${KEYSTROKE_MEDIAN_GOAL}), p99 ${fixed(keysP99 / floorP99, 2)} (goal ≤ ${KEYSTROKE_P99_GOAL})`,
      );
    });
  } finally {
    await desktop.stop();
    await simulator.stop();
  }
}, 900_000);
