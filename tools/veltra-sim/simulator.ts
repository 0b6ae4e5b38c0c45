// Starts a private simulator of the outside services for a test or a
// benchmark, on a free port, and stages its scenario through the admin routes.
import { spawn, type ChildProcess } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export type FaultKind =
  | 'status'
  | 'hang'
  | 'truncate'
  | 'html'
  | 'badShape'
  | 'oversized'
  | 'oversizedChunked'
  | 'redirect'
  | 'slowBody'
  | 'deepNesting'
  | 'gzipBomb'
  | 'longName';

export interface FaultRule {
  kind: FaultKind;
  /** HTTP status of a "status" fault (default 503). */
  status?: number;
  /** Hold time of a "hang", whole duration of a "slowBody". */
  ms?: number;
  /** Only the next N matching requests; absent: every one. */
  next?: number;
  /** Chance per matching request, 0..1; absent: always. */
  rate?: number;
  /** Only paths starting with this, e.g. "/npcs" or "/cached_renderer/". */
  pathPrefix?: string;
  /** Only requests about these NPCs (look lookup, look renderer, portrait cache). */
  npcIds?: number[];
  /** Where a "redirect" points: a path or a whole URL (default "/tools/pnj"). */
  location?: string;
  /** Levels of the member a "deepNesting" adds (default 150000, about 300 KB). */
  depth?: number;
  /** Decoded bytes of a "gzipBomb"'s padding (default 1 GiB), letters of a "longName" (default 50 000 000). */
  bytes?: number;
}

export interface Faults {
  latencyMs?: number;
  rules?: FaultRule[];
  /** Every page announces six times its true total, past the client's page cap. */
  hugeTotals?: boolean;
  /** Announced total per endpoint path ("npcs", "quest-objectives", ...). */
  totals?: Record<string, number>;
  /** Answer of the version endpoint (any JSON value). */
  version?: unknown;
  failStatus?: number;
  failNext?: number;
  failRate?: number;
  failPathPrefix?: string;
}

export interface SimulatorStats {
  total: number;
  byKind: Record<string, number>;
  recent: { method: string; target: string }[];
}

export interface SimulatorOptions {
  /** Data set seed (default: the simulator's fixed one). */
  seed?: number;
  /** Faults in place from the start (and after reset). */
  faults?: Faults;
  /** Further command-line flags. */
  args?: string[];
  /** The binary; default env PNJ_SIM_BIN, else build/veltra-sim of this repository. */
  binary?: string;
  /** How long to wait for the listening line (default 15 s). */
  startTimeoutMs?: number;
}

export interface Simulator {
  baseUrl: string;
  port: number;
  setFaults(faults: Faults): Promise<void>;
  stats(): Promise<SimulatorStats>;
  reset(): Promise<void>;
  setVersion(version: unknown): Promise<void>;
  setUpdateManifest(manifest: unknown): Promise<void>;
  putFile(name: string, bytes: Uint8Array | string): Promise<void>;
  stop(): Promise<void>;
}

const STOP_GRACE_MS = 5000;

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

export function simulatorBinary(): string {
  return process.env.PNJ_SIM_BIN ?? resolve(repoRoot, 'build', 'veltra-sim');
}

function waitForListeningLine(child: ChildProcess, timeoutMs: number): Promise<string> {
  return new Promise((resolvePromise, reject) => {
    let stdout = '';
    let stderr = '';
    const onStderr = (chunk: Buffer) => {
      stderr += chunk.toString();
    };
    const onStdout = (chunk: Buffer) => {
      stdout += chunk.toString();
      const end = stdout.indexOf('\n');
      if (end < 0) return;
      const match = /^listening on (http:\/\/\S+)$/.exec(stdout.slice(0, end).trim());
      if (!match) return fail(`unexpected first line from veltra-sim: ${stdout.slice(0, end)}`);
      settle();
      resolvePromise(match[1]);
    };
    const onError = (error: Error) => fail(`cannot start veltra-sim: ${error.message}`);
    const onExit = (code: number | null, signal: string | null) => fail(`veltra-sim exited early (${signal ?? code})`);
    const settle = () => {
      clearTimeout(timer);
      child.stdout?.off('data', onStdout);
      child.stderr?.off('data', onStderr);
      child.off('error', onError);
      child.off('exit', onExit);
    };
    const fail = (message: string) => {
      settle();
      child.kill('SIGKILL');
      reject(new Error(`${message}${stderr ? `: ${stderr.trim()}` : ''}`));
    };
    const timer = setTimeout(() => fail(`veltra-sim did not start within ${timeoutMs} ms`), timeoutMs);
    child.stdout?.on('data', onStdout);
    child.stderr?.on('data', onStderr);
    child.once('error', onError);
    child.once('exit', onExit);
  });
}

export async function startSimulator(options: SimulatorOptions = {}): Promise<Simulator> {
  const args = ['--port', '0'];
  if (options.seed !== undefined) args.push('--seed', String(options.seed));
  if (options.faults) args.push('--faults', JSON.stringify(options.faults));
  args.push(...(options.args ?? []));
  const child = spawn(options.binary ?? simulatorBinary(), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  const baseUrl = await waitForListeningLine(child, options.startTimeoutMs ?? 15_000);
  // Keep draining the pipes so a chatty child never blocks on a full pipe.
  child.stdout?.resume();
  child.stderr?.resume();

  const admin = async (method: string, path: string, body?: BodyInit): Promise<Response> => {
    const response = await fetch(`${baseUrl}/__admin/${path}`, { method, body });
    if (!response.ok) throw new Error(`veltra-sim admin ${method} ${path}: ${response.status} ${await response.text()}`);
    return response;
  };

  return {
    baseUrl,
    port: Number(new URL(baseUrl).port),
    setFaults: async (faults) => void (await admin('POST', 'faults', JSON.stringify(faults))),
    stats: async () => (await (await admin('GET', 'stats')).json()) as SimulatorStats,
    reset: async () => void (await admin('POST', 'reset')),
    setVersion: async (version) => void (await admin('POST', 'version', JSON.stringify({ version }))),
    setUpdateManifest: async (manifest) =>
      void (await admin('POST', 'update-manifest', typeof manifest === 'string' ? manifest : JSON.stringify(manifest))),
    putFile: async (name, bytes) =>
      void (await admin('PUT', `files/${encodeURIComponent(name)}`, typeof bytes === 'string' ? bytes : new Uint8Array(bytes))),
    stop: async () => {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      // A simulator that ignores the request is ended for good, so no test run waits on it.
      const force = setTimeout(() => child.kill('SIGKILL'), STOP_GRACE_MS);
      await exited;
      clearTimeout(force);
    },
  };
}
