// The Windows executable under Wine for end-to-end tests: one Wine prefix kept in the Windows
// build folder (made once; its first start takes half a minute), one virtual display per test
// file without a window manager, the overlay's app-data folders emptied before each launch, the window inspector to look
// at windows and act on them as the desktop would, and the scripted fake web view standing in
// for the page, since WebView2 cannot run under Wine.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir, userInfo } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { afterAll, afterEach, beforeAll, beforeEach, describe } from 'vitest';
import endpoints from '../../../config/endpoints.json' with { type: 'json' };
import { eventually } from '../../native/support/desktop';

export { eventually };

const run = promisify(execFile);
export const repoRoot = resolve(import.meta.dirname, '../../..');

export const windowsBuildDir = resolve(repoRoot, process.env.PNJ_WINDOWS_BUILD_DIR ?? 'build-windows');
export const overlayExe = join(windowsBuildDir, 'pnj-veltra.exe');
export const inspectorExe = join(windowsBuildDir, 'pnj-window-inspector.exe');
export const appIdentifier = endpoints.appIdentifier;
export const productName = endpoints.productName;

/** Why the Windows end-to-end tests cannot run here, or null when they can. */
export function windowsBuildMissing(): string | null {
  for (const [file, what] of [
    [overlayExe, 'the overlay'],
    [inspectorExe, 'the window inspector'],
  ]) {
    if (!existsSync(file)) return `no Windows build: ${what} is not at ${file} (make windows builds it; PNJ_WINDOWS_BUILD_DIR names another build folder)`;
  }
  return null;
}

/** One Wine desktop for a file's tests, handed to `keep` once made: the overlay's app data is
 * emptied before each test and the programs a test launched are stopped after it. */
export function useWineDesktop(keep: (desktop: WineDesktop) => void): void {
  let desktop: WineDesktop | undefined;
  beforeAll(async () => {
    desktop = await startWineDesktop();
    keep(desktop);
  });
  afterAll(async () => {
    await desktop?.stop();
  });
  beforeEach(() => desktop?.resetAppData());
  afterEach(() => desktop?.stopPrograms());
}

/** A describe block that is skipped, saying why in its name, when there is no Windows build. */
export function describeOnWindows(name: string, body: () => void): void {
  const missing = windowsBuildMissing();
  if (missing) describe.skip(`${name} — skipped: ${missing}`, body);
  else describe(name, body);
}

/** A path of this machine as Wine's programs name it: the prefix maps the root to drive Z:. */
export function windowsPath(unixPath: string): string {
  return `Z:${resolve(unixPath).replaceAll('/', '\\')}`;
}

export interface WindowReport {
  hwnd: string;
  pid: number;
  exe: string;
  class: string;
  title: string;
  visible: boolean;
  minimized: boolean;
  style: string;
  exStyle: string;
  popup: boolean;
  caption: boolean;
  sizingFrame: boolean;
  layered: boolean;
  topmost: boolean;
  alpha: number | null;
  rect: { x: number; y: number; width: number; height: number };
  client: { width: number; height: number };
  texts: string[];
}

/** One line the scripted fake web view wrote: a message the shell posted to the page or one of its own. */
export type FakeLine = Record<string, unknown>;

export interface WineProgram {
  process: ChildProcess;
  exited: Promise<number | null>;
  /** Everything written on stdout and stderr so far, for failure messages. */
  output(): string;
  /** The JSON lines written on stdout so far. */
  lines(): FakeLine[];
  /** The first JSON line on stdout that `matches`, waiting for it; fails with the output if the program ends first. */
  line(matches: (line: FakeLine) => boolean, what: string, timeoutMs?: number): Promise<FakeLine>;
  stop(): Promise<void>;
}

/** The languages the overlay speaks, as the user's Windows may be set up. */
export const userLanguages = { fr: 'fr_FR.UTF-8', en: 'en_US.UTF-8', de: 'de_DE.UTF-8', es: 'es_ES.UTF-8' } as const;
export type UserLanguage = keyof typeof userLanguages;

export interface LaunchOptions {
  /** Lines of the fake page (objects are written as JSON); none: the real executable with WebView2. */
  page?: (FakeLine | string)[];
  /** The user's display language (French unless given). */
  language?: UserLanguage;
  env?: NodeJS.ProcessEnv;
  args?: string[];
}

export interface WineDesktop {
  display: string;
  env: NodeJS.ProcessEnv;
  /** The prefix's folders for the roaming and the local application data, as this machine names them. */
  roamingAppData: string;
  localAppData: string;
  /** The overlay's folders: settings and window.json, then the catalog and caches. */
  configFolder: string;
  cacheFolder: string;
  /** A private temporary folder for the test's own files. */
  scratch: string;
  launch(options?: LaunchOptions): WineProgram;
  inspector(...args: string[]): Promise<unknown>;
  windows(...filter: string[]): Promise<WindowReport[]>;
  /** The overlay's own top-level window (the one titled with the product name), once it exists. */
  overlayWindow(what?: string): Promise<WindowReport>;
  /** Launches the overlay with this fake page, once the page has played its lines and the window shows. */
  launchShown(page?: FakeLine[]): Promise<{ overlay: WineProgram; window: WindowReport }>;
  /** The overlay's window once it is as `wanted` says (within 10 s). */
  overlayWindowWhen(what: string, wanted: (window: WindowReport) => boolean): Promise<WindowReport>;
  /** Ends every program a test launched that still runs, so the next test starts alone. */
  stopPrograms(): Promise<void>;
  /** Empties the overlay's app-data folders, as on a computer where it never ran. */
  resetAppData(): void;
  stop(): Promise<void>;
}

const prefix = join(windowsBuildDir, 'wine-prefix-e2e');
const prefixLock = `${prefix}.lock`;
// Wine takes the user's languages from the Unix locale, which must exist; this machine may have
// none generated, so the suite compiles its own once (LOCPATH points the programs at them).
const locales = join(windowsBuildDir, 'wine-e2e-locales');

function wineEnvironment(display?: string): NodeJS.ProcessEnv {
  return {
    ...process.env,
    WINEPREFIX: prefix,
    WINEARCH: 'win64',
    WINEDEBUG: '-all',
    // Never offer to install the .NET or HTML engines, which would open a window and wait.
    WINEDLLOVERRIDES: 'mscoree,mshtml=',
    LOCPATH: locales,
    LANG: userLanguages.fr,
    LC_ALL: undefined,
    LC_MESSAGES: undefined,
    ...(display ? { DISPLAY: display } : {}),
  };
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// One test run at a time per prefix: the overlay's single-instance lock and its hot key live in
// the prefix's Wine server, so two runs sharing it would meet each other's overlay.
async function takePrefix(timeoutMs: number): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  mkdirSync(windowsBuildDir, { recursive: true });
  for (;;) {
    try {
      mkdirSync(prefixLock);
      writeFileSync(join(prefixLock, 'pid'), String(process.pid));
      return;
    } catch {
      let holder = NaN;
      try {
        holder = Number(readFileSync(join(prefixLock, 'pid'), 'utf8'));
      } catch {
        // being written or removed right now
      }
      if (Number.isInteger(holder) && holder > 0 && !alive(holder)) rmSync(prefixLock, { recursive: true, force: true });
      else if (Date.now() >= deadline) throw new Error(`the Wine prefix ${prefix} stays in use by process ${holder}`);
      else await new Promise((later) => setTimeout(later, 500));
    }
  }
}

function releasePrefix(): void {
  rmSync(prefixLock, { recursive: true, force: true });
}

// The prefix's Wine server ends by itself a few seconds after its last program; the next file's
// programs then start one on their own display. Waiting here keeps a server (and the desktop
// process bound to this file's display) from outliving the display.
async function waitForWineServerToEnd(timeoutMs: number): Promise<void> {
  await run('wineserver', ['-w'], { env: wineEnvironment(), timeout: timeoutMs }).catch((error) =>
    console.warn(`the Wine server of ${prefix} is still running: ${error}`),
  );
}

async function ensurePrefix(): Promise<void> {
  if (existsSync(join(prefix, 'system.reg'))) return;
  mkdirSync(prefix, { recursive: true });
  await run('wine', ['wineboot', '--init'], { env: wineEnvironment(), timeout: 180_000 });
  await waitForWineServerToEnd(60_000);
}

async function ensureLocales(): Promise<void> {
  for (const locale of Object.values(userLanguages)) {
    if (existsSync(join(locales, locale, 'LC_MESSAGES'))) continue;
    mkdirSync(locales, { recursive: true });
    const [name, charset] = locale.split('.');
    await run('localedef', ['-i', name, '-f', charset, join(locales, locale)], { timeout: 120_000 });
  }
}

// Xvfb alone: on Windows no window manager moves or places the overlay, and under Wine an X
// window manager would (it keeps a window mapped partly off-screen on the screen).
async function startDisplay(): Promise<{ display: string; pid: number }> {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise<string>((found, failed) => {
    let text = '';
    const timer = setTimeout(() => failed(new Error('Xvfb did not start')), 20_000);
    xvfb.stdio[3]?.on('data', (chunk: Buffer) => {
      text += chunk;
      if (text.includes('\n')) {
        clearTimeout(timer);
        found(text.trim());
      }
    });
    xvfb.on('exit', () => failed(new Error('Xvfb ended at start')));
  });
  return { display: `:${number}`, pid: xvfb.pid! };
}

function userProfile(): string {
  const users = join(prefix, 'drive_c', 'users');
  const own = join(users, userInfo().username);
  if (!existsSync(own)) throw new Error(`the Wine prefix has no profile folder ${own}`);
  return own;
}

export async function startWineDesktop(): Promise<WineDesktop> {
  await takePrefix(10 * 60_000);
  const started: WineProgram[] = [];
  let holder: WineProgram | null = null;
  let displayPids: number[] = [];
  const scratch = mkdtempSync(join(tmpdir(), 'pnj-wine-e2e-'));
  // Ends what this desktop started; after a full start, also waits for its Wine server to end.
  const release = async (afterFullStart: boolean) => {
    for (const program of started.splice(0)) await program.stop();
    await letGo(holder);
    if (afterFullStart) await waitForWineServerToEnd(30_000);
    for (const pid of displayPids) {
      try {
        process.kill(pid);
      } catch {
        // already gone
      }
    }
    rmSync(scratch, { recursive: true, force: true });
    releasePrefix();
  };
  try {
    await ensurePrefix();
    await ensureLocales();
    const { display, pid } = await startDisplay();
    displayPids = [pid];
    const env = wineEnvironment(display);
    holder = startProgram(inspectorExe, ['hold'], env, 'pipe');
    await holder.line((line) => line.holding === true, 'the Wine server to start', 120_000);
    const profile = userProfile();
    const roamingAppData = join(profile, 'AppData', 'Roaming');
    const localAppData = join(profile, 'AppData', 'Local');
    const configFolder = join(roamingAppData, appIdentifier);
    const cacheFolder = join(localAppData, appIdentifier);

    let pages = 0;
    const launch = (options: LaunchOptions = {}): WineProgram => {
      const extra: NodeJS.ProcessEnv = { LANG: userLanguages[options.language ?? 'fr'], ...options.env };
      if (options.page) {
        const script = join(scratch, `page-${++pages}.jsonl`);
        writeFileSync(script, options.page.map((line) => (typeof line === 'string' ? line : JSON.stringify(line))).join('\n') + '\n');
        extra.PNJ_WEBVIEW_FAKE = windowsPath(script);
      }
      const program = startProgram(overlayExe, options.args ?? [], { ...env, ...extra });
      started.push(program);
      return program;
    };

    const inspector = async (...args: string[]): Promise<unknown> => {
      const { stdout } = await run('wine', [inspectorExe, ...args], { env, timeout: 30_000 }).catch((error) => {
        // It prints its own failures as {"error": …} and exits 1.
        if (typeof error?.stdout === 'string' && error.stdout.includes('"error"')) return { stdout: error.stdout as string };
        throw error;
      });
      const answer = JSON.parse(stdout.trim().split('\n').pop() ?? 'null');
      if (answer && typeof answer === 'object' && 'error' in answer) throw new Error(`window inspector ${args.join(' ')}: ${answer.error}`);
      return answer;
    };
    const windows = async (...filter: string[]) => (await inspector('windows', ...filter)) as WindowReport[];

    const overlayWindow = (what = 'the overlay window') =>
      eventually(async () => (await windows('--exe', 'pnj-veltra.exe', '--title', productName))[0], 30_000, what);
    return {
      display,
      env,
      roamingAppData,
      localAppData,
      configFolder,
      cacheFolder,
      scratch,
      launch,
      inspector,
      windows,
      overlayWindow,
      launchShown: async (page = []) => {
        const overlay = launch({ page });
        await overlay.line((line) => line.fake === 'idle', 'the page to have played its lines');
        const window = await eventually(async () => {
          const shown = await overlayWindow();
          return shown.visible ? shown : undefined;
        }, 15_000, 'the overlay window to show');
        return { overlay, window };
      },
      overlayWindowWhen: (what, wanted) =>
        eventually(async () => {
          const window = await overlayWindow();
          return wanted(window) ? window : undefined;
        }, 10_000, what),
      stopPrograms: async () => {
        for (const program of started.splice(0)) await program.stop();
      },
      resetAppData: () => {
        rmSync(configFolder, { recursive: true, force: true });
        rmSync(cacheFolder, { recursive: true, force: true });
      },
      stop: () => release(true),
    };
  } catch (error) {
    await release(false);
    throw error;
  }
}

// The program keeping the Wine server up ends when its input closes.
async function letGo(holder: WineProgram | null): Promise<void> {
  if (!holder) return;
  holder.process.stdin?.end();
  await Promise.race([holder.exited, new Promise((later) => setTimeout(later, 10_000))]);
  await holder.stop();
}

function startProgram(exe: string, args: string[], env: NodeJS.ProcessEnv, input: 'ignore' | 'pipe' = 'ignore'): WineProgram {
  // `wine` ends in an exec of the loader, so the child's id is the Windows program's own process.
  const child = spawn('wine', [exe, ...args], { env, stdio: [input, 'pipe', 'pipe'] });
  let output = '';
  let pending = '';
  const lines: FakeLine[] = [];
  const waiters = new Set<() => void>();
  const wake = () => waiters.forEach((waiter) => waiter());
  child.stdout?.on('data', (chunk: Buffer) => {
    output += chunk;
    pending += chunk;
    const complete = pending.split('\n');
    pending = complete.pop() ?? '';
    for (const text of complete) {
      try {
        const value = JSON.parse(text);
        if (value && typeof value === 'object' && !Array.isArray(value)) lines.push(value);
      } catch {
        // not one of the fake's lines
      }
    }
    wake();
  });
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk));
  let ended = false;
  const exited = new Promise<number | null>((done) =>
    child.on('exit', (code, signal) => {
      ended = true;
      wake();
      done(code ?? (signal ? -1 : null));
    }),
  );

  const line = (matches: (line: FakeLine) => boolean, what: string, timeoutMs = 30_000) =>
    new Promise<FakeLine>((found, failed) => {
      const check = () => {
        const hit = lines.find(matches);
        if (hit) finish(() => found(hit));
        else if (ended) finish(() => failed(new Error(`the program ended before ${what}:\n${output}`)));
      };
      const timer = setTimeout(() => finish(() => failed(new Error(`timed out waiting for ${what}:\n${output}`))), timeoutMs);
      const finish = (settle: () => void) => {
        clearTimeout(timer);
        waiters.delete(check);
        settle();
      };
      waiters.add(check);
      check();
    });

  return {
    process: child,
    exited,
    output: () => output,
    lines: () => [...lines],
    line,
    stop: async () => {
      if (ended) return;
      child.kill('SIGKILL');
      await exited;
    },
  };
}

