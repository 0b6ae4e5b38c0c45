// Memory of the running overlay (stored catalog, launcher shown) beside a bare GTK + WebKitGTK
// window loading a page of the same size, both settled, in the same run: proportional set size
// (PSS) summed over the program and its descendants (WebKit's web and network processes), with
// the share of each process. The overlay is measured in the real case, a launcher showing 20
// favourites, and in the empty case beside it; and once more with no favourite and its catalog cut
// down, to split what its code and framework weigh from what the catalog's NPCs and the tiles add.
//
// Each program runs alone, one after the other: PSS splits the pages of shared libraries between
// the processes that map them, so two WebKit programs running at once would lower each other.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { buildDir, eventually, launch, startDesktop, type Desktop } from '../e2e/native/support/desktop';
import { checkTiles, emptyCase, FAVORITE_COUNT, favoriteCaseOf, stageSettings, type FavoriteCase } from './support/favoriteSettings';
import { writeFloorPage } from './support/floorPage';
import { isZombie, memoryByRole, mib, otherWebKitProcesses, processTree, totalPss, type ProcessRole, type RoleMemory } from './support/processMemory';
import { launcherInteractive, probeEnv, simulatorAtPageAddress, storedCatalogPath } from './support/overlayProbe';
import { median } from './support/stats';

const rounds = Number(process.env.PNJ_BENCH_ROUNDS ?? 3);
// After the first interactive frame: the page's idle work, then JavaScriptCore's idle collections
// and its allocator's scavenger, which go on returning memory for about ten seconds.
const settleMs = Number(process.env.PNJ_BENCH_SETTLE_MS ?? 10_000);
const samples = 5;
const sampleEveryMs = 1_000;
const goalMib = 40;
// The cut-down catalog keeps this many NPCs, and its zones and zaaps whole.
const smallCatalogNpcs = 60;
const roles: ProcessRole[] = ['ui', 'web', 'network', 'other'];

const pause = (ms: number) => new Promise((later) => setTimeout(later, ms));
const signedMib = (kib: number) => `${kib >= 0 ? '+' : ''}${mib(kib)}`;

const floorPainted = (output: string) => /pnj-probe interactive /.test(output);

// WebKit processes of other programs on the machine while sampling: they share library pages with
// the measured tree and so lower its PSS.
const strangers: number[] = [];

/** The sample whose total is the median of the settled samples of one running program. */
async function settledMemory(pid: number): Promise<RoleMemory> {
  await pause(settleMs);
  const taken: RoleMemory[] = [];
  for (let i = 0; i < samples; i++) {
    if (i > 0) await pause(sampleEveryMs);
    taken.push(memoryByRole(pid));
    strangers.push(otherWebKitProcesses(processTree(pid)));
  }
  const middle = median(taken.map(totalPss));
  return taken.find((sample) => totalPss(sample) === middle)!;
}

/** Ends a measured program and waits until its helpers are gone too, so they share no pages with the next. */
async function stopTree(pid: number, stop: () => Promise<unknown>): Promise<void> {
  const tree = processTree(pid);
  await stop();
  await eventually(async () => tree.every((member) => !existsSync(`/proc/${member}/smaps_rollup`) || isZombie(member)), 15_000, 'the helpers to exit').catch(() => undefined);
}

/** The settled memory of one start with the case's settings staged; a start that drew other tiles fails the run. */
async function overlayMemory(desktop: Desktop, staged: FavoriteCase): Promise<RoleMemory> {
  stageSettings(desktop, staged);
  const overlay = launch(desktop, 'pnj-veltra', probeEnv);
  try {
    checkTiles(staged, (await eventually(async () => launcherInteractive(overlay.output()), 60_000, 'the launcher to be interactive')).tiles);
    return await settledMemory(overlay.process.pid!);
  } finally {
    await stopTree(overlay.process.pid!, async () => (overlay.process.kill(), await overlay.exited));
  }
}

async function floorMemory(desktop: Desktop, page: string): Promise<RoleMemory> {
  const child = spawn(join(buildDir, 'bench-tools/shell-floor'), [page], { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  const exited = new Promise((done) => child.on('exit', done));
  try {
    await eventually(async () => floorPainted(output), 60_000, 'the floor page to paint');
    return await settledMemory(child.pid!);
  } finally {
    await stopTree(child.pid!, async () => (child.kill(), await exited));
  }
}

/** "ui 60.1 (anon 20.3, file 39.8, shmem 0.0)" for each role present, medians over the rounds in MiB. */
function breakdown(taken: RoleMemory[]): string {
  const field = (role: ProcessRole, pick: 'pss' | 'pssAnon' | 'pssFile' | 'pssShmem') => median(taken.map((sample) => sample[role][pick]));
  return roles
    .filter((role) => field(role, 'pss') > 0)
    .map((role) => `${role} ${mib(field(role, 'pss'))} (anon ${mib(field(role, 'pssAnon'))}, file ${mib(field(role, 'pssFile'))}, shmem ${mib(field(role, 'pssShmem'))})`)
    .join(', ');
}

it('memory of the running overlay with 20 favourites and with none vs a bare web view', async () => {
  const simulator = await simulatorAtPageAddress();
  const desktop = await startDesktop();
  try {
    // A first start downloads and stores the catalog; every measured start reads it back.
    const first = launch(desktop, 'pnj-veltra', probeEnv);
    try {
      await eventually(async () => launcherInteractive(first.output()), 60_000, 'the first start to be interactive');
      const catalogFile = storedCatalogPath(desktop);
      await eventually(async () => existsSync(catalogFile), 30_000, 'the catalog to be stored');
    } finally {
      await stopTree(first.process.pid!, async () => (first.process.kill(), await first.exited));
    }

    const catalogFile = storedCatalogPath(desktop);
    const wholeCatalog = readFileSync(catalogFile, 'utf8');
    const stored = JSON.parse(wholeCatalog) as { npcs: unknown[] };
    const smallCatalog = JSON.stringify({ ...stored, npcs: stored.npcs.slice(0, smallCatalogNpcs) });
    const favorites = favoriteCaseOf(desktop);

    const floorPage = writeFloorPage(desktop.home);
    const withFavorites: RoleMemory[] = [];
    const empty: RoleMemory[] = [];
    const small: RoleMemory[] = [];
    const floor: RoleMemory[] = [];
    for (let round = 0; round < rounds; round++) {
      floor.push(await floorMemory(desktop, floorPage));
      writeFileSync(catalogFile, smallCatalog);
      small.push(await overlayMemory(desktop, emptyCase));
      writeFileSync(catalogFile, wholeCatalog);
      empty.push(await overlayMemory(desktop, emptyCase));
      withFavorites.push(await overlayMemory(desktop, favorites));
    }
    const above = (taken: RoleMemory[], under: RoleMemory[] = floor) => median(taken.map((sample, i) => totalPss(sample) - totalPss(under[i])));
    const favoritesName = `${FAVORITE_COUNT} favourites (${favorites.description})`;
    console.log(
      `memory, settled, PSS of the process tree: bare web view ${mib(median(floor.map(totalPss)))} MiB (medians of ${rounds} rounds, ${samples} samples each after ${settleMs} ms):`,
    );
    for (const [name, taken] of [[favoritesName, withFavorites], ['no favourite', empty]] as const) {
      console.log(`  with ${name}: overlay ${mib(median(taken.map(totalPss)))} MiB, ${signedMib(above(taken))} MiB above the bare web view (goal ≤ +${goalMib} MiB)`);
    }
    console.log(`  overlay with ${FAVORITE_COUNT} favourites (MiB): ${breakdown(withFavorites)}`);
    console.log(`  overlay with no favourite (MiB): ${breakdown(empty)}`);
    console.log(`  bare web view (MiB): ${breakdown(floor)}`);
    const anonAbove = median(withFavorites.map((sample, i) => roles.reduce((sum, role) => sum + sample[role].pssAnon - floor[i][role].pssAnon, 0)));
    console.log(
      `  with ${FAVORITE_COUNT} favourites, of which anonymous memory ${signedMib(anonAbove)} MiB; mapped files (code touched, shared with other programs) the rest. Other WebKit processes on the machine while sampling: median ${median(strangers)}, most ${Math.max(...strangers)}${Math.max(...strangers) > 0 ? ' (they lower the file share of both figures unevenly)' : ''}`,
    );
    const roleAbove = (taken: RoleMemory[], under: RoleMemory[], role: ProcessRole) => median(taken.map((sample, i) => sample[role].pss - under[i][role].pss));
    console.log(`  with ${FAVORITE_COUNT} favourites, above the bare web view (MiB): ${roles.map((role) => `${role} ${signedMib(roleAbove(withFavorites, floor, role))}`).join(', ')}`);
    console.log(
      `  the ${FAVORITE_COUNT} favourites' tiles add ${signedMib(above(withFavorites, empty))} MiB over no favourite: ${roles.map((role) => `${role} ${signedMib(roleAbove(withFavorites, empty, role))}`).join(', ')}`,
    );
    console.log(
      `  the same overlay with ${smallCatalogNpcs} of its ${stored.npcs.length} NPCs and no favourite: ${signedMib(above(small))} MiB above the bare web view (its code, framework and page before the catalog's NPCs); the other NPCs add ${signedMib(above(empty, small))} MiB`,
    );
    console.log(`  overlay with ${smallCatalogNpcs} NPCs (MiB): ${breakdown(small)}`);
  } finally {
    await desktop.stop();
    await simulator.stop();
  }
}, 900_000);
