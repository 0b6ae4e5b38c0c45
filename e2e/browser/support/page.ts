// Builds the page once per test file, into its own folder (so it may run beside other builds), for the e2e server: every outside service is reached
// through the same origin ("/api/", "/sim"), which the server forwards to the current simulator.
import { spawn } from 'node:child_process';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..', '..');

export const API_PREFIX = '/api/';
export const PORTRAIT_PREFIX = '/sim';

/**
 * Runs `vite build` into a fresh temporary folder and gives that folder.
 */
export async function buildPage(): Promise<string> {
  const outDir = await mkdtemp(join(tmpdir(), 'pnj-e2e-page-'));
  await new Promise<void>((done, fail) => {
    const child = spawn('npx', ['vite', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'error', '--bypass-lock'], {
      cwd: repoRoot,
      // The test runner sets NODE_ENV=test, which would give Solid's development build; the
      // page under test is the one users get.
      env: { ...process.env, NODE_ENV: 'production', PNJ_API_BASE_URL: API_PREFIX, PNJ_PORTRAIT_CACHE_BASE: PORTRAIT_PREFIX },
      stdio: ['ignore', 'inherit', 'inherit'],
    });
    child.once('error', fail);
    child.once('exit', (code) => (code === 0 ? done() : fail(new Error(`vite build exited with ${code}`))));
  });
  return outDir;
}
