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

/** A real `minisign -G -W` public key whose id starts with a zero byte: minisign writes the id in
 * the comment without its leading zeros, so this .pub file's base64 text is 148 characters, not 152. */
const keyWithShortComment = Buffer.from(
  'untrusted comment: minisign public key 13091C35F2E594\nRWSU5fI1HAkTAEWGmUlJnEw28JXFfIP+bIgcYFFAlTA7k0jC5aaRPOil\n',
).toString('base64');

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
      what: 'with a key whose comment is shorter',
      args: () => definitions({ ...releaseSettings, updaterPublicKey: keyWithShortComment }),
    },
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
    const key = /-DPNJ_updaterPublicKey=(\S+)/.exec(args().join(' '))?.[1] ?? releaseSettings.updaterPublicKey;
    for (const value of Object.values({ ...releaseSettings, updaterPublicKey: key })) expect(config).toContain(`"${value}"`);
    const compileCommands = readFileSync(join(binary, 'compile_commands.json'), 'utf8');
    expect(compileCommands).toContain('shell_linux.cpp');
    expect(compileCommands).not.toMatch(/PNJ_ALLOW_/);
    const ninja = readFileSync(join(binary, 'build.ninja'), 'utf8');
    expect(ninja).toContain(`PNJ_API_BASE_URL=${releaseSettings.apiBaseUrl}`);
    expect(ninja).toContain(`PNJ_PORTRAIT_CACHE_BASE=${releaseSettings.portraitCacheBase}`);
    expect(ninja).toContain(`page_assets ${join(binary, 'page')}\n`);
  }, 60_000);
});

/** The release configuration's own key rule, run as a script: the refusal's reason, or '' for a key. */
function keyFault(text: string): string {
  try {
    execFileSync('cmake', [`-DPNJ_KEY_TEXT=${text}`, '-P', join(repoRoot, 'cmake', 'ReleaseKey.cmake')], { stdio: 'pipe' });
    return '';
  } catch (error) {
    return /not a minisign public key: ([^\n]*)/.exec(String((error as { stderr: Buffer }).stderr))?.[1] ?? 'no reason given';
  }
}

const base64 = (text: string) => Buffer.from(text).toString('base64');
const keyFile = (comment: string, keyLine: string, ending = '\n') => base64(`untrusted comment: ${comment}${ending}${keyLine}${ending}`);
const keyLine = 'RWSU5fI1HAkTAEWGmUlJnEw28JXFfIP+bIgcYFFAlTA7k0jC5aaRPOil';

describe('the release key rule', () => {
  test.each([
    { what: 'a key made by minisign now', text: releaseSettings.updaterPublicKey },
    { what: 'the development key', text: developmentSettings.updaterPublicKey },
    { what: 'a key id written without its leading zeros (148 characters)', text: keyWithShortComment },
    { what: 'a comment of its own', text: keyFile('release key of PNJ Veltra; 2026 «stable»', keyLine) },
    { what: 'CRLF line endings', text: keyFile('minisign public key 13091C35F2E594', keyLine, '\r\n') },
    { what: 'no final newline', text: base64(`untrusted comment: k\n${keyLine}`) },
    { what: 'surrounding whitespace', text: ` ${keyWithShortComment}\n` },
  ])('accepts $what', ({ text }) => {
    expect(keyFault(text)).toBe('');
  });

  test.each([
    { what: 'text that is not base64', text: 'not a key!', reason: 'its text is not base64' },
    { what: 'base64 without its padding', text: developmentSettings.updaterPublicKey.replace(/=+$/, ''), reason: 'its text is not base64' },
    { what: 'the key line alone', text: 'RWS+hhn/yaQ5V1qCaYvW0GDz7t7gxFS0xSxEboJGORsmGljHgCoXO56m', reason: 'it is not the two lines of a .pub file' },
    { what: 'a secret key file', text: base64('untrusted comment: minisign encrypted secret key\nRWQAAEIyAAAAAAAAAAAAAAAA\n'), reason: 'its key line is not an Ed25519 minisign key' },
    { what: 'a third line', text: base64(`untrusted comment: k\n${keyLine}\n\n`), reason: 'it is not the two lines of a .pub file' },
    { what: 'another first line', text: base64(`trusted comment: k\n${keyLine}\n`), reason: 'it is not the two lines of a .pub file' },
    { what: 'a key line cut short', text: keyFile('k', keyLine.slice(0, 52)), reason: 'its key line is not an Ed25519 minisign key' },
    { what: 'another algorithm', text: keyFile('k', `RX${keyLine.slice(2)}`), reason: 'its key line is not an Ed25519 minisign key' },
    { what: 'a NUL byte', text: base64(`untrusted comment: k\0\n${keyLine}\n`), reason: 'its text holds a NUL byte' },
  ])('refuses $what', ({ text, reason }) => {
    expect(keyFault(text)).toBe(reason);
  });
});
