import { shellBridge, type ShellGlobals } from './bridge';
import { createBrowserHost } from './browser';
import { createNativeHost } from './native';
import type { HostServices } from './types';

export type { HostServices, UpdateReady } from './types';

const globals = globalThis as typeof globalThis & ShellGlobals;
const bridge = shellBridge(globals);

/** Chosen once, when the page's code is first evaluated, and never revisited. */
export const host: HostServices = bridge
  ? createNativeHost(bridge)
  : createBrowserHost({
      localStorage: globalThis.localStorage,
      indexedDB: globalThis.indexedDB,
      clipboard: globalThis.navigator?.clipboard,
      languages: globalThis.navigator?.languages ?? [],
      language: globalThis.navigator?.language,
      portraitCacheBase: __PORTRAIT_CACHE_BASE__,
    });

/** Starts moving the overlay window with the pointer; only the native shell can. */
export function startWindowDrag(): void {
  bridge?.startDrag();
}
