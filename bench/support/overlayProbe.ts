// What the benchmarks that run the native overlay share: the page probe that prints its timeline,
// the reading of that timeline, and a simulator at the address the development page talks to.
import { join } from 'node:path';
import { apiPort, appIdentifier, repoRoot, type Desktop } from '../../e2e/native/support/desktop';
import { startSimulator, type Simulator, type SimulatorOptions } from '../../tools/veltra-sim/simulator';

/** Where the overlay of a private desktop stores its catalog. */
export function storedCatalogPath(desktop: Desktop): string {
  return join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'catalog.json');
}

/**
 * Runs the probe (bench/probes/page-timeline.js) in the overlay's page before its own scripts,
 * with the page's console on the overlay's stdout.
 */
export const probeEnv = { PNJ_WEBVIEW_CONSOLE: '1', PNJ_WEBVIEW_PROBE: join(repoRoot, 'bench/probes/page-timeline.js') };

/** The probe's lines, as their words after "pnj-probe". */
export function probeLines(output: string): string[][] {
  return output
    .split('\n')
    .map((line) => /pnj-probe (.*)$/.exec(line)?.[1])
    .filter((rest): rest is string => rest !== undefined)
    .map((rest) => rest.trim().split(' '));
}

/** The launcher's first interactive frame as the probe printed it: when, and how many tiles it showed. */
export function launcherInteractive(output: string): { at: number; tiles: number } | null {
  const line = probeLines(output).find((words) => words[0] === 'interactive');
  return line ? { at: Number(line[1]), tiles: Number(line[2]) } : null;
}

// Other runs on this machine use that address too: wait for it rather than fail.
const PORT_WAIT_MS = 300_000;

/** A simulator at the page's address, once no other run holds it. */
export async function simulatorAtPageAddress(options: Omit<SimulatorOptions, 'args'> = {}): Promise<Simulator> {
  const deadline = Date.now() + PORT_WAIT_MS;
  for (;;) {
    try {
      return await startSimulator({ ...options, args: ['--port', String(apiPort)] });
    } catch (error) {
      if (Date.now() > deadline || !String(error).includes('cannot listen')) throw error;
      await new Promise((later) => setTimeout(later, 2_000));
    }
  }
}
