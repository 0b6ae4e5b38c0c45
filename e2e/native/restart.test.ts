// The real shell restarting into the update it installed: a throw-away copy E of the probe
// build takes a newer signed build from a private feed, the page asks for the restart, and
// the same process comes back running the new E, which clears E.old away.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync, readlinkSync } from 'node:fs';
import { chmod, copyFile, mkdir, mkdtemp, readFile, rename, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { startSimulator, type Simulator } from '../../tools/veltra-sim/simulator';
import { appIdentifier, buildDir, eventually, findWindows, geometry, repoRoot, startDesktop, windowOf, type Desktop, type Overlay } from './support/desktop';
import { signatureOf } from './support/updates';

const runningVersion = '2.9.0';
const newVersion = '99.0.0';
const devKey = join(repoRoot, 'tools', 'veltra-sim', 'update-keys', 'test.key');

type UpdateReady = { version: string; installed: boolean };
interface RunRecord {
  pendingAtListen?: UpdateReady | null;
  event?: UpdateReady | null;
  pending: UpdateReady | null;
  restart?: 'requested' | { ok?: unknown; error?: string };
}

let desktop: Desktop;
let simulator: Simulator;
let folder: string;
let executable: string;
let running: Overlay | null = null;

beforeEach(async () => {
  desktop = await startDesktop();
  simulator = await startSimulator();
  folder = await mkdtemp(join(tmpdir(), 'pnj-restart-e2e-'));
  executable = join(folder, 'pnj-bridge-probe');
  await copyFile(join(buildDir, 'pnj-bridge-probe'), executable);
  await chmod(executable, 0o755);
});

afterEach(async () => {
  if (running && running.process.exitCode === null && running.process.signalCode === null) {
    running.process.kill();
    await running.exited;
  }
  running = null;
  await simulator?.stop();
  await desktop?.stop();
  await rm(folder, { recursive: true, force: true });
});

const settingsFile = () => join(desktop.env.XDG_CONFIG_HOME!, appIdentifier, 'settings.json');

async function writeSettings(document: unknown): Promise<void> {
  await mkdir(join(desktop.env.XDG_CONFIG_HOME!, appIdentifier), { recursive: true });
  // Renamed into place so the polling page never reads half a document.
  await writeFile(`${settingsFile()}.e2e`, JSON.stringify(document));
  await rename(`${settingsFile()}.e2e`, settingsFile());
}

async function storedSettings(): Promise<{ runs?: RunRecord[] } & Record<string, unknown>> {
  return JSON.parse(await readFile(settingsFile(), 'utf8'));
}

async function runs(count: number, what: string, settled: (run: RunRecord) => boolean = () => true): Promise<RunRecord[]> {
  return eventually(
    async () => {
      const recorded = (await storedSettings()).runs ?? [];
      return recorded.length >= count && settled(recorded[count - 1]) ? recorded : undefined;
    },
    150_000,
    what,
  );
}

function launchCopy(): Overlay {
  const child = spawn(executable, [], {
    env: { ...desktop.env, PNJ_UPDATE_FEED_URL: `${simulator.baseUrl}/pnj/latest.json` },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout?.on('data', (chunk) => (output += chunk));
  child.stderr?.on('data', (chunk) => (output += chunk));
  const exited = new Promise<number | null>((done) => child.on('exit', (code) => done(code)));
  return { process: child, exited, output: () => output };
}

function manifest(version: string, executables?: unknown): Record<string, unknown> {
  return {
    version,
    notes: 'restart e2e',
    pub_date: '2024-05-01T12:00:00Z',
    platforms: { 'windows-x86_64': { url: `${simulator.baseUrl}/files/setup.msi`, signature: 'c2ln' } },
    ...(executables === undefined ? {} : { executables }),
  };
}

describe('restart into an installed update', () => {
  test('the process comes back as the new build, which deletes E.old; no second update follows', async () => {
    // The same probe build with a marker appended: still runnable, but other bytes than E's.
    const original = await readFile(executable);
    const newBuild = Buffer.concat([original, Buffer.from(`\npnj restart e2e ${randomBytes(8).toString('hex')}\n`)]);
    const offered = join(folder, `pnj-bridge-probe-${newVersion}`);
    await writeFile(offered, newBuild);
    await simulator.putFile('probe-new', newBuild);
    await simulator.setUpdateManifest(
      manifest(newVersion, { 'linux-x86_64': { url: `${simulator.baseUrl}/files/probe-new`, signature: await signatureOf(offered, devKey, newVersion) } }),
    );
    // Holding the download lets the page listen before the announcement, so the event is seen.
    await simulator.setFaults({ rules: [{ kind: 'hang', ms: 8_000, next: 1, pathPrefix: '/files/' }] });
    await writeSettings({ probe: 'restart' });

    running = launchCopy();
    const [first] = await runs(1, 'the first run to see the update');
    const installed = { version: newVersion, installed: true };
    expect(first.pending).toEqual(installed);
    expect(first.event).toEqual(first.pendingAtListen === null ? installed : null);
    expect(first.restart).toBe('requested');
    expect((await readFile(executable)).equals(newBuild)).toBe(true);
    expect((await readFile(`${executable}.old`)).equals(original)).toBe(true);

    // A moved window: its place must survive the restart.
    const window = await windowOf(desktop);
    await desktop.x('xdotool', 'windowmove', window, '150', '120');
    await eventually(async () => {
      const placed = await geometry(desktop, window);
      return placed.x === 150 && placed.y === 120;
    }, 15_000, 'the window to move');

    // Nothing newer for the restarted process, so it cannot update (and restart) again.
    await simulator.setUpdateManifest(manifest(runningVersion));
    await writeSettings({ ...(await storedSettings()), go: true });

    const [, second] = await runs(2, 'the restarted probe to report');
    expect(second.pending).toBeNull();
    await eventually(async () => !existsSync(`${executable}.old`), 30_000, 'E.old to be deleted by the new process');
    expect(running.process.exitCode).toBeNull();
    expect(readlinkSync(`/proc/${running.process.pid}/exe`)).toBe(executable);
    expect((await readFile(executable)).equals(newBuild)).toBe(true);
    expect(existsSync(`${executable}.new`)).toBe(false);
    expect(JSON.parse(await readFile(join(desktop.env.XDG_CONFIG_HOME!, appIdentifier, 'window.json'), 'utf8'))).toEqual({
      x: 150,
      y: 120,
      width: 300,
      height: 220,
    });
    // X may hand the restarted process the same window id again, so the window is checked by its state.
    await eventually(async () => {
      const placed = await geometry(desktop, await windowOf(desktop));
      return placed.mapped && placed.x === 150 && placed.y === 120;
    }, 30_000, 'the restarted window back in its place');
    expect(await findWindows(desktop)).toHaveLength(1);
    const stats = await eventually(async () => {
      const now = await simulator.stats();
      return (now.byKind.updateManifest ?? 0) >= 2 ? now : undefined;
    }, 60_000, 'the restarted process to check the feed');
    expect(stats.byKind.updateManifest).toBe(2);
    expect(stats.byKind.files).toBe(1);
  }, 300_000);

  test('a newer version without an executable for this platform is announced as not installed and cannot be restarted into', async () => {
    const original = await readFile(executable);
    await simulator.setUpdateManifest(manifest(newVersion));
    // Holding the manifest lets the page listen before the announcement, so the event is seen.
    await simulator.setFaults({ rules: [{ kind: 'hang', ms: 8_000, next: 1, pathPrefix: '/pnj/' }] });
    await writeSettings({ probe: 'restart', go: true });

    running = launchCopy();
    const [first] = await runs(1, 'the restart to be refused', (run) => typeof run.restart === 'object');
    const notInstalled = { version: newVersion, installed: false };
    expect(first.pending).toEqual(notInstalled);
    expect(first.event).toEqual(first.pendingAtListen === null ? notInstalled : null);
    expect(first.restart).toEqual({ error: 'no installed update' });
    expect(running.process.exitCode).toBeNull();
    expect((await readFile(executable)).equals(original)).toBe(true);
    expect(existsSync(`${executable}.old`)).toBe(false);
    expect((await simulator.stats()).byKind.files ?? 0).toBe(0);
  }, 240_000);
});
