// The real overlay under a virtual display updating itself from the simulated feed:
// a newer executable signed with the development key replaces a throw-away copy of
// the overlay, also from behind a redirect; one signed with another key, an older
// signed build replayed as the newer version, a redirect loop or a hostile manifest
// changes nothing and never ends the overlay.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync } from 'node:fs';
import { chmod, copyFile, mkdir, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import { startSimulator, type Simulator } from '../../tools/veltra-sim/simulator';
import { appIdentifier, buildDir, repoRoot, updateFeedPort } from './support/desktop';
import { offerExecutable as offerSignedExecutable } from './support/updates';

const appBinary = process.env.PNJ_APP_BIN ?? join(buildDir, 'pnj-veltra');
const simBinary = process.env.PNJ_SIM_BIN ?? join(buildDir, 'veltra-sim');
const devKey = join(repoRoot, 'tools', 'veltra-sim', 'update-keys', 'test.key');

function hasTool(name: string): boolean {
  try {
    execFileSync('which', [name], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

const ready = existsSync(appBinary) && existsSync(simBinary) && hasTool('Xvfb') && hasTool('minisign');

/** Starts Xvfb on a free display number and gives that display's name. */
async function startDisplay(): Promise<{ display: string; process: ChildProcess }> {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await new Promise<string>((done, fail) => {
    let text = '';
    child.stdio[3]?.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes('\n')) done(`:${text.trim()}`);
    });
    child.once('exit', (code) => fail(new Error(`Xvfb exited early (${code})`)));
  });
  return { display, process: child };
}

async function stopProcess(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
  await exited;
  clearTimeout(timer);
}

async function digest(file: string): Promise<string> {
  return createHash('sha256').update(await readFile(file)).digest('hex');
}

async function waitFor(check: () => Promise<boolean>, timeoutMs: number, what: string): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await new Promise((done) => setTimeout(done, 250));
  }
  throw new Error(`timed out waiting for ${what}`);
}

describe.skipIf(!ready)('native self-update', () => {
  let simulator: Simulator;
  let xvfb: { display: string; process: ChildProcess };
  let root: string;
  let app: ChildProcess | undefined;
  let original: string;

  beforeAll(async () => {
    xvfb = await startDisplay();
    simulator = await startSimulator({ binary: simBinary, args: ['--port', String(updateFeedPort)] });
  });

  afterAll(async () => {
    await simulator?.stop();
    await stopProcess(xvfb?.process);
  });

  afterEach(async () => {
    await stopProcess(app);
    app = undefined;
    await simulator.reset();
    await rm(root, { recursive: true, force: true });
  });

  /** A private copy of the overlay with private XDG and temporary folders; E is that copy. */
  async function stageInstall(): Promise<{ executable: string; cache: string; temp: string }> {
    root = await mkdtemp(join(tmpdir(), 'pnj-update-e2e-'));
    const executable = join(root, 'bin', 'pnj-veltra');
    await mkdir(join(root, 'bin'));
    await copyFile(appBinary, executable);
    await chmod(executable, 0o755);
    original = await digest(executable);
    for (const folder of ['config', 'cache', 'runtime', 'tmp', 'home']) await mkdir(join(root, folder), { mode: 0o700 });
    return { executable, cache: join(root, 'cache', appIdentifier), temp: join(root, 'tmp') };
  }

  function launch(executable: string): void {
    app = spawn(executable, [], {
      stdio: 'ignore',
      env: {
        PATH: process.env.PATH,
        DISPLAY: xvfb.display,
        HOME: join(root, 'home'),
        XDG_CONFIG_HOME: join(root, 'config'),
        XDG_CACHE_HOME: join(root, 'cache'),
        XDG_RUNTIME_DIR: join(root, 'runtime'),
        TMPDIR: join(root, 'tmp'),
        WEBKIT_DISABLE_COMPOSITING_MODE: '1',
        WEBKIT_DISABLE_DMABUF_RENDERER: '1',
        LIBGL_ALWAYS_SOFTWARE: '1',
      },
    });
  }

  function stillRunning(): boolean {
    return app !== undefined && app.exitCode === null && app.signalCode === null;
  }

  const offerExecutable = (bytes: string, secretKey: string, signedVersion?: string) =>
    offerSignedExecutable(simulator, root, bytes, secretKey, signedVersion);

  test('installs a newer signed executable for the next launch and cleans up after earlier updates', async () => {
    const { executable, cache, temp } = await stageInstall();
    const newBuild = '#!/bin/sh\necho "new build $*"\n';
    await offerExecutable(newBuild, devKey);
    await writeFile(`${executable}.old`, 'left by the previous update');
    await mkdir(join(cache, 'update'), { recursive: true });
    await writeFile(join(cache, 'update.installation.json'), '{}');
    await mkdir(join(temp, 'PNJ Veltra-1.0.0-updater-abc'));
    await mkdir(join(temp, 'PNJ Veltra-100.0.0-updater-abc'));

    launch(executable);

    await waitFor(async () => (await readFile(executable, 'utf8').catch(() => '')) === newBuild, 90_000, 'the swap');
    expect(await digest(`${executable}.old`)).toBe(original);
    expect(existsSync(`${executable}.new`)).toBe(false);
    expect((await stat(executable)).mode & 0o111).not.toBe(0);
    expect(existsSync(join(cache, 'update'))).toBe(false);
    expect(existsSync(join(cache, 'update.installation.json'))).toBe(false);
    expect(existsSync(join(temp, 'PNJ Veltra-1.0.0-updater-abc'))).toBe(false);
    expect(existsSync(join(temp, 'PNJ Veltra-100.0.0-updater-abc'))).toBe(true);
  }, 120_000);

  test('leaves the executable alone when the download is signed by another key', async () => {
    const { executable } = await stageInstall();
    const otherKey = join(root, 'other.key');
    execFileSync('minisign', ['-G', '-W', '-p', join(root, 'other.pub'), '-s', otherKey], { stdio: 'ignore' });
    await offerExecutable('#!/bin/sh\necho "forged build"\n', otherKey);

    launch(executable);

    await waitFor(async () => ((await simulator.stats()).byKind.files ?? 0) > 0, 90_000, 'the download');
    // Verification and the swap would follow the download at once; give them time to (wrongly) happen.
    await new Promise((done) => setTimeout(done, 3_000));
    expect(await digest(executable)).toBe(original);
    expect(existsSync(`${executable}.new`)).toBe(false);
    expect(existsSync(`${executable}.old`)).toBe(false);
  }, 120_000);

  test('leaves the executable alone when an older signed build is replayed as the announced version', async () => {
    const { executable } = await stageInstall();
    // Signed with the real key, but as 2.8.0: whoever serves the feed announces it as 99.0.0.
    await offerExecutable('#!/bin/sh\necho "old vulnerable build 2.8.0"\n', devKey, '2.8.0');

    launch(executable);

    await waitFor(async () => ((await simulator.stats()).byKind.files ?? 0) > 0, 90_000, 'the download');
    // Verification and the swap would follow the download at once; give them time to (wrongly) happen.
    await new Promise((done) => setTimeout(done, 3_000));
    expect(await digest(executable)).toBe(original);
    expect(existsSync(`${executable}.new`)).toBe(false);
    expect(existsSync(`${executable}.old`)).toBe(false);
    expect(stillRunning()).toBe(true);
  }, 120_000);

  test('installs an executable its release host redirects to a mirror', async () => {
    const { executable } = await stageInstall();
    const newBuild = '#!/bin/sh\necho "mirrored build"\n';
    await offerExecutable(newBuild, devKey);
    await simulator.putFile('mirror-pnj-veltra-99.0.0', newBuild);
    await simulator.putFile('pnj-veltra-99.0.0', 'never served: the release host only redirects');
    await simulator.setFaults({
      rules: [{ kind: 'redirect', pathPrefix: '/files/pnj-veltra-99.0.0', location: '/files/mirror-pnj-veltra-99.0.0' }],
    });

    launch(executable);

    await waitFor(async () => (await readFile(executable, 'utf8').catch(() => '')) === newBuild, 90_000, 'the swap');
    expect(await digest(`${executable}.old`)).toBe(original);
  }, 120_000);

  test('gives up on a redirect loop after a few hops and installs nothing', async () => {
    const { executable } = await stageInstall();
    await offerExecutable('#!/bin/sh\necho "new build"\n', devKey);
    await simulator.setFaults({ rules: [{ kind: 'redirect', pathPrefix: '/files/', location: '/files/pnj-veltra-99.0.0' }] });

    launch(executable);

    // The first request and five redirects followed.
    await waitFor(async () => ((await simulator.stats()).byKind.files ?? 0) >= 6, 90_000, 'the redirects');
    await new Promise((done) => setTimeout(done, 3_000));
    expect((await simulator.stats()).byKind.files).toBe(6);
    expect(await digest(executable)).toBe(original);
    expect(existsSync(`${executable}.new`)).toBe(false);
    expect(stillRunning()).toBe(true);
  }, 120_000);

  test('survives a newer manifest nested 150 000 levels deep and installs nothing', async () => {
    const { executable } = await stageInstall();
    await offerExecutable('#!/bin/sh\necho "new build"\n', devKey);
    await simulator.setFaults({ rules: [{ kind: 'deepNesting', pathPrefix: '/pnj/latest.json' }] });

    launch(executable);

    await waitFor(async () => ((await simulator.stats()).byKind.updateManifest ?? 0) > 0, 90_000, 'the update check');
    // Reading the manifest and any download would follow at once; give them time to (wrongly) happen.
    await new Promise((done) => setTimeout(done, 3_000));
    expect(stillRunning()).toBe(true);
    expect((await simulator.stats()).byKind.files ?? 0).toBe(0);
    expect(await digest(executable)).toBe(original);
    expect(existsSync(`${executable}.old`)).toBe(false);
  }, 120_000);
});
