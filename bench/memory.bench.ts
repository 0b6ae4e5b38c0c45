// Memory of the running overlay (stored catalog, launcher shown) beside a bare GTK + WebKitGTK
// window loading a page of the same size, both settled, in the same run: proportional set size
// (PSS) summed over the program and its descendants (WebKit's web and network processes), with
// the share of each process. The overlay is measured a second time with its catalog cut down, to
// split what its code and framework weigh from what the catalog's NPCs add.
//
// Each program runs alone, one after the other: PSS splits the pages of shared libraries between
// the processes that map them, so two WebKit programs running at once would lower each other.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { it } from 'vitest';
import { buildDir, eventually, launch, startDesktop, type Desktop } from '../e2e/native/support/desktop';
import { writeFloorPage } from './support/floorPage';
import { isZombie, memoryByRole, mib, otherWebKitProcesses, processTree, totalPss, type ProcessRole, type RoleMemory } from './support/processMemory';
import { probeEnv, simulatorAtPageAddress, storedCatalogPath } from './support/overlayProbe';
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

const interactive = (output: string) => /pnj-probe interactive /.test(output);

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

async function overlayMemory(desktop: Desktop): Promise<RoleMemory> {
  const overlay = launch(desktop, 'pnj-veltra', probeEnv);
  try {
    await eventually(async () => interactive(overlay.output()), 60_000, 'the launcher to be interactive');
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
    await eventually(async () => interactive(output), 60_000, 'the floor page to paint');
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

it('memory of the running overlay vs a bare web view', async () => {
  const simulator = await simulatorAtPageAddress();
  const desktop = await startDesktop();
  try {
    // A first start downloads and stores the catalog; every measured start reads it back.
    const first = launch(desktop, 'pnj-veltra', probeEnv);
    try {
      await eventually(async () => interactive(first.output()), 60_000, 'the first start to be interactive');
      const catalogFile = storedCatalogPath(desktop);
      await eventually(async () => existsSync(catalogFile), 30_000, 'the catalog to be stored');
    } finally {
      await stopTree(first.process.pid!, async () => (first.process.kill(), await first.exited));
    }

    const catalogFile = storedCatalogPath(desktop);
    const wholeCatalog = readFileSync(catalogFile, 'utf8');
    const stored = JSON.parse(wholeCatalog) as { npcs: unknown[] };
    const smallCatalog = JSON.stringify({ ...stored, npcs: stored.npcs.slice(0, smallCatalogNpcs) });

    const floorPage = writeFloorPage(desktop.home);
    const overlay: RoleMemory[] = [];
    const small: RoleMemory[] = [];
    const floor: RoleMemory[] = [];
    for (let round = 0; round < rounds; round++) {
      floor.push(await floorMemory(desktop, floorPage));
      writeFileSync(catalogFile, smallCatalog);
      small.push(await overlayMemory(desktop));
      writeFileSync(catalogFile, wholeCatalog);
      overlay.push(await overlayMemory(desktop));
    }
    const above = median(overlay.map((sample, i) => totalPss(sample) - totalPss(floor[i])));
    console.log(
      `memory, settled, PSS of the process tree: overlay ${mib(median(overlay.map(totalPss)))} MiB, bare web view ${mib(median(floor.map(totalPss)))} MiB, ${signedMib(above)} MiB (goal ≤ +${goalMib} MiB; medians of ${rounds} rounds, ${samples} samples each after ${settleMs} ms)`,
    );
    console.log(`  overlay (MiB): ${breakdown(overlay)}`);
    console.log(`  bare web view (MiB): ${breakdown(floor)}`);
    const anonAbove = median(overlay.map((sample, i) => roles.reduce((sum, role) => sum + sample[role].pssAnon - floor[i][role].pssAnon, 0)));
    console.log(
      `  of which anonymous memory ${signedMib(anonAbove)} MiB; mapped files (code touched, shared with other programs) the rest. Other WebKit processes on the machine while sampling: median ${median(strangers)}, most ${Math.max(...strangers)}${Math.max(...strangers) > 0 ? ' (they lower the file share of both figures unevenly)' : ''}`,
    );
    const roleAbove = (role: ProcessRole) => median(overlay.map((sample, i) => sample[role].pss - floor[i][role].pss));
    console.log(`  above the bare web view (MiB): ${roles.map((role) => `${role} ${signedMib(roleAbove(role))}`).join(', ')}`);
    const smallAbove = median(small.map((sample, i) => totalPss(sample) - totalPss(floor[i])));
    const npcsCost = median(overlay.map((sample, i) => totalPss(sample) - totalPss(small[i])));
    console.log(
      `  the same overlay with ${smallCatalogNpcs} of its ${stored.npcs.length} NPCs: ${signedMib(smallAbove)} MiB above the bare web view (its code, framework and page before the catalog's NPCs); the other NPCs add ${signedMib(npcsCost)} MiB`,
    );
    console.log(`  overlay with ${smallCatalogNpcs} NPCs (MiB): ${breakdown(small)}`);
  } finally {
    await desktop.stop();
    await simulator.stop();
  }
}, 600_000);
