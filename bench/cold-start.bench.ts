// Cold start of the overlay to its page's first painted frame, side by side with a bare GTK +
// WebKitGTK window loading a page of the same size; peak memory of both process trees.
import { execFile, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { it } from 'vitest';
import { buildDir, startDesktop, type Desktop } from '../e2e/native/support/desktop';
import { overlayPageBytes, writeFloorPage } from './support/floorPage';
import { processTree } from './support/processMemory';
import { median } from './support/stats';

const run = promisify(execFile);
const rounds = Number(process.env.PNJ_BENCH_ROUNDS ?? 5);

function treeRssKb(root: number): number {
  let total = 0;
  for (const pid of processTree(root)) {
    try {
      total += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
    } catch {
      // gone
    }
  }
  return total;
}

async function painted(desktop: Desktop, title: string): Promise<boolean> {
  try {
    const window = (await run('xdotool', ['search', '--name', title], { env: desktop.env })).stdout.split('\n')[0];
    if (!window) return false;
    const { stdout } = await run('sh', ['-c', `import -window ${window} png:- | convert png:- -format %k info:`], { env: desktop.env });
    return Number(stdout.trim()) > 4;
  } catch {
    return false;
  }
}

async function coldStart(desktop: Desktop, command: string[], title: string): Promise<{ ms: number; peakKb: number }> {
  const started = performance.now();
  const child = spawn(command[0], command.slice(1), { env: desktop.env, stdio: 'ignore' });
  let peakKb = 0;
  try {
    for (;;) {
      peakKb = Math.max(peakKb, treeRssKb(child.pid!));
      if (await painted(desktop, title)) break;
      if (performance.now() - started > 30_000) throw new Error(`${title} never painted`);
    }
    const ms = performance.now() - started;
    for (let i = 0; i < 10; i++) {
      peakKb = Math.max(peakKb, treeRssKb(child.pid!));
      await new Promise((r) => setTimeout(r, 100));
    }
    return { ms, peakKb };
  } finally {
    child.kill();
  }
}

it('cold start: overlay vs bare web view', async () => {
  const desktop = await startDesktop();
  try {
    const pageBytes = overlayPageBytes();
    const floorPage = writeFloorPage(desktop.home, pageBytes);
    const overlay: Array<{ ms: number; peakKb: number }> = [];
    const floor: Array<{ ms: number; peakKb: number }> = [];
    for (let round = 0; round < rounds; round++) {
      floor.push(await coldStart(desktop, [join(buildDir, 'bench-tools/shell-floor'), floorPage], '^shell floor$'));
      overlay.push(await coldStart(desktop, [join(buildDir, 'pnj-veltra')], '^PNJ Veltra$'));
    }
    const ratio = median(overlay.map((o, i) => o.ms / floor[i].ms));
    console.log(`cold start to first paint: overlay median ${median(overlay.map((o) => o.ms)).toFixed(0)} ms, floor median ${median(floor.map((f) => f.ms)).toFixed(0)} ms, median ratio ${ratio.toFixed(2)} (${rounds} rounds, page ${pageBytes} bytes)`);
    console.log(`peak memory of the process tree: overlay ${(Math.max(...overlay.map((o) => o.peakKb)) / 1024).toFixed(0)} MiB, floor ${(Math.max(...floor.map((f) => f.peakKb)) / 1024).toFixed(0)} MiB`);
  } finally {
    await desktop.stop();
  }
});
