// A stand-in for the overlay's native shell, injected before the page's scripts as the real one is:
// the page takes it for its host, and every command and window drag it receives is written down in order.
import type { Page } from 'playwright-core';
import type { Catalog } from '../../../ui/gamedata/catalog';
import type { UpdateReady } from '../../../ui/host/types';
import type { BrowserSession } from './browser';

export interface ShellSetup {
  /** The stored catalog; null: none, and the page downloads one. */
  world: Catalog | null;
  settings: unknown;
  /** What `pending_update` answers. */
  update: UpdateReady | null;
  /** The files `load_settings` says it set aside at this launch. */
  damaged?: string[];
  /** What `system_locale` answers; French by default. */
  locale?: string;
  /** Commands that fail from the start, with the error message each fails with. */
  failing?: Record<string, string>;
}

export interface ShellCall {
  command: string;
  args?: Record<string, unknown>;
}

interface ShellWindow {
  shellCalls: ShellCall[];
  shellFailures: Record<string, string>;
}

export async function installFakeShell(session: BrowserSession, setup: ShellSetup): Promise<void> {
  await session.context.addInitScript(({ world, settings, update, damaged = [], locale = 'fr-FR', failing = {} }: ShellSetup) => {
    const calls: ShellCall[] = [];
    const failures: Record<string, string> = { ...failing };
    let stored: unknown = settings;
    // Kept beside the settings and handed back with them, as the overlay's shell does.
    let firstFrame: unknown = null;
    const answers: Record<string, (args: Record<string, unknown>) => unknown> = {
      system_locale: () => locale,
      load_settings: () => ({ settings: stored, damaged, first_frame: stored === null ? null : firstFrame }),
      save_settings: (args) => {
        stored = args.settings;
        if ('first_frame' in args) firstFrame = args.first_frame;
        return null;
      },
      load_catalog: () => world,
      pending_update: () => update,
    };
    Object.assign(window, {
      shellCalls: calls,
      shellFailures: failures,
      __PNJ_NATIVE__: true,
      __PNJ_BRIDGE__: Object.freeze({
        invoke(command: string, args: Record<string, unknown> = {}) {
          calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
          // The shell's failures are message texts, as the native side's are.
          if (command in failures) return Promise.reject(failures[command]);
          return Promise.resolve(answers[command]?.(args) ?? null);
        },
        listen: () => Promise.resolve(() => undefined),
        startDrag() {
          calls.push({ command: 'startDrag' });
        },
        portraitUrlPrefix: '/sim/cached_renderer/npc/',
      }),
    });
  }, setup);
}

/** The calls the shell received since the last `forgetShellCalls`. */
export function shellCalls(page: Page): Promise<ShellCall[]> {
  return page.evaluate(() => (window as unknown as ShellWindow).shellCalls.slice());
}

export function forgetShellCalls(page: Page): Promise<void> {
  return page.evaluate(() => {
    (window as unknown as ShellWindow).shellCalls.length = 0;
  });
}

/** From now on until the next load, `command` fails with `message`; null makes it work again. */
export function failShellCommand(page: Page, command: string, message: string | null): Promise<void> {
  return page.evaluate(
    ([name, text]) => {
      const failures = (window as unknown as ShellWindow).shellFailures;
      if (text === null) delete failures[name];
      else failures[name] = text;
    },
    [command, message] as const,
  );
}
