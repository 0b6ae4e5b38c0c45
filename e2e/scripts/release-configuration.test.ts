// The release preset, configured into scratch folders (never built): it refuses development
// endpoints, the development key, plain http, a malformed key and development switches, naming
// each setting; a full set of release settings, on the command line or as a settings document,
// configures with every development switch off and the page built from the release endpoints.
import { execFile, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { afterEach, describe, expect, test } from 'vitest';
import { repoRoot } from '../native/support/desktop';

const run = promisify(execFile);
const developmentSettings = JSON.parse(readFileSync(join(repoRoot, 'config', 'endpoints.json'), 'utf8')) as Record<string, string>;
const scratch: string[] = [];

function scratchFolder(): string {
  const folder = mkdtempSync(join(tmpdir(), 'pnj-release-'));
  scratch.push(folder);
  return folder;
}

/** A minisign public key of its own, as the updater takes it: the base64 text of the .pub file. */
function releaseKey(): string {
  const folder = scratchFolder();
  execFileSync('minisign', ['-G', '-W', '-p', join(folder, 'release.pub'), '-s', join(folder, 'release.key')], { stdio: 'ignore' });
  return readFileSync(join(folder, 'release.pub')).toString('base64');
}

const releaseSettings: Record<string, string> = {
  apiBaseUrl: 'https://api.veltra.example/',
  lookRendererBase: 'https://look.veltra.example',
  portraitCacheBase: 'https://portraits.veltra.example',
  updateFeedEndpoint: 'https://updates.pnjveltra.example/pnj/latest.json',
  downloadPageUrl: 'https://pnjveltra.example/tools/pnj',
  updaterPublicKey: releaseKey(),
};

function definitions(settings: Record<string, string>): string[] {
  return Object.entries(settings).map(([member, value]) => `-DPNJ_${member}=${value}`);
}

async function configureRelease(...args: string[]): Promise<{ ok: boolean; output: string; binary: string }> {
  const binary = join(scratchFolder(), 'build');
  try {
    const { stdout, stderr } = await run('cmake', ['--preset', 'release', '-B', binary, ...args], { cwd: repoRoot });
    return { ok: true, output: stdout + stderr, binary };
  } catch (error) {
    const failed = error as { stdout: string; stderr: string };
    return { ok: false, output: failed.stdout + failed.stderr, binary };
  }
}

afterEach(() => {
  for (const folder of scratch.splice(0)) rmSync(folder, { recursive: true, force: true });
});

const allSettings = Object.keys(releaseSettings).map((member) => `PNJ_${member}`);

interface Refusal {
  what: string;
  args: string[];
  /** The refusal's line for this fault, and the settings it must name. */
  line: RegExp;
  names: string[];
}

describe('the release preset refuses to configure', () => {
  test.each<Refusal>([
    {
      what: 'with every development value, naming each setting',
      args: [],
      line: /still at their development values[^\n]*/,
      names: allSettings,
    },
    {
      what: 'with the development updater key alone',
      args: definitions({ ...releaseSettings, updaterPublicKey: developmentSettings.updaterPublicKey }),
      line: /still at their development values[^\n]*/,
      names: ['PNJ_updaterPublicKey'],
    },
    {
      what: 'with an endpoint over plain http',
      args: definitions({ ...releaseSettings, lookRendererBase: 'http://look.veltra.example' }),
      line: /not https URLs[^\n]*/,
      names: ['PNJ_lookRendererBase'],
    },
    {
      what: 'with a key that is not a minisign public key',
      args: definitions({ ...releaseSettings, updaterPublicKey: 'bm90IGEga2V5' }),
      line: /not a minisign public key[^\n]*/,
      names: ['PNJ_updaterPublicKey'],
    },
    {
      what: 'with a development switch turned back on',
      args: [...definitions(releaseSettings), '-DPNJ_ALLOW_PAGE_PROBE=ON'],
      line: /development switches still on[^\n]*/,
      names: ['PNJ_ALLOW_PAGE_PROBE'],
    },
  ])('$what', async ({ args, line, names }) => {
    const { ok, output, binary } = await configureRelease(...args);

    expect(ok).toBe(false);
    expect(existsSync(join(binary, 'build.ninja'))).toBe(false);
    const refusal = /A release build needs its own settings:[\s\S]*?(?=Call Stack|$)/.exec(output)?.[0] ?? '';
    const fault = line.exec(refusal)?.[0] ?? '';
    expect(fault.split(/[\s:]+/).filter((word) => word.startsWith('PNJ_')).sort()).toEqual([...names].sort());
    // No setting that is right is named anywhere in the refusal.
    const named = refusal.split(/\s+/).filter((word) => word.startsWith('PNJ_'));
    expect(named.sort()).toEqual([...names].sort());
  }, 60_000);
});

describe('the release preset accepts a full set of release settings', () => {
  test.each([
    { what: 'on the command line', args: () => definitions(releaseSettings) },
    {
      what: 'as a settings document',
      args: () => {
        const document = join(scratchFolder(), 'release-settings.json');
        writeFileSync(document, JSON.stringify({ ...developmentSettings, ...releaseSettings }));
        return [`-DPNJ_ENDPOINTS_JSON=${document}`];
      },
    },
  ])('$what: development switches off, the page built from the release endpoints', async ({ args }) => {
    const { ok, output, binary } = await configureRelease(...args());

    expect(ok, output).toBe(true);
    const config = readFileSync(join(binary, 'generated', 'pnj', 'build_config.hpp'), 'utf8');
    for (const value of Object.values(releaseSettings)) expect(config).toContain(`"${value}"`);
    const compileCommands = readFileSync(join(binary, 'compile_commands.json'), 'utf8');
    expect(compileCommands).toContain('shell_linux.cpp');
    expect(compileCommands).not.toMatch(/PNJ_ALLOW_/);
    const ninja = readFileSync(join(binary, 'build.ninja'), 'utf8');
    expect(ninja).toContain(`PNJ_API_BASE_URL=${releaseSettings.apiBaseUrl}`);
    expect(ninja).toContain(`PNJ_PORTRAIT_CACHE_BASE=${releaseSettings.portraitCacheBase}`);
    expect(ninja).toContain(`page_assets ${join(binary, 'page')}\n`);
  }, 60_000);
});
