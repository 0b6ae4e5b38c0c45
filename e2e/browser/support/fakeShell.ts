// A stand-in for the overlay's native shell, injected before the page's scripts as the real one is:
// the page takes it for its host, and every command and window drag it receives is written down in order.
import type { Page } from 'playwright-core';
import type { Catalog } from '../../../ui/gamedata/catalog';
import type { UpdateReady } from '../../../ui/host/types';
import type { BrowserSession } from './browser';

export interface ShellSetup {
  world: Catalog;
  settings: unknown;
  /** What `pending_update` answers. */
  update: UpdateReady | null;
}

export interface ShellCall {
  command: string;
  args?: Record<string, unknown>;
}

export async function installFakeShell(session: BrowserSession, setup: ShellSetup): Promise<void> {
  await session.context.addInitScript(({ world, settings, update }: ShellSetup) => {
    const calls: ShellCall[] = [];
    let stored: unknown = settings;
    const answers: Record<string, (args: Record<string, unknown>) => unknown> = {
      system_locale: () => 'fr-FR',
      load_settings: () => stored,
      save_settings: (args) => {
        stored = args.settings;
        return null;
      },
      load_catalog: () => world,
      pending_update: () => update,
    };
    Object.assign(window, {
      shellCalls: calls,
      __PNJ_NATIVE__: true,
      __PNJ_BRIDGE__: Object.freeze({
        invoke(command: string, args: Record<string, unknown> = {}) {
          calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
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
  return page.evaluate(() => (window as unknown as { shellCalls: ShellCall[] }).shellCalls.slice());
}

export function forgetShellCalls(page: Page): Promise<void> {
  return page.evaluate(() => {
    (window as unknown as { shellCalls: ShellCall[] }).shellCalls.length = 0;
  });
}
