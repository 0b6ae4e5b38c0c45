import type { ShellBridge } from './bridge';
import { storedSettingsOf } from './storedSettings';
import type { HostServices, UpdateReady } from './types';
import { wellFormedArgs } from './wellFormed';

/** Host services over the overlay shell's command bridge. */
export function createNativeHost(bridge: ShellBridge): HostServices {
  // Every text the native side receives must be storable and copyable.
  const command = (name: string, args?: Record<string, unknown>) => bridge.invoke(name, wellFormedArgs(args ?? {}));
  const done = async (name: string, args?: Record<string, unknown>) => {
    await command(name, args);
  };

  return {
    native: true,
    systemLocale: async () => {
      const tag = await command('system_locale');
      return typeof tag === 'string' ? tag : null;
    },
    loadSettings: async () => storedSettingsOf(await command('load_settings')),
    saveSettings: (settings, firstFrame) => done('save_settings', firstFrame === undefined ? { settings } : { settings, first_frame: firstFrame }),
    // The first read is usually already under way; any later one asks again.
    loadCatalog: () => bridge.takeStoredCatalog?.() ?? command('load_catalog'),
    saveCatalog: (catalog) => done('save_catalog', { catalog }),
    copy: (text) => done('copy_text', { text }),
    setOpacity: (opacity) => done('set_opacity', { opacity }),
    minimize: () => done('minimize_window'),
    close: () => done('close_window'),
    portraitUrl: (npcId) => `${bridge.portraitUrlPrefix}${npcId}`,
    watchUpdate: (onUpdate) => watchUpdate(bridge, onUpdate),
    restartToUpdate: () => done('restart_to_update'),
    openDownloadPage: () => done('open_download_page'),
  };
}

function isUpdateReady(value: unknown): value is UpdateReady {
  if (typeof value !== 'object' || value === null) return false;
  const candidate = value as Record<string, unknown>;
  return typeof candidate.version === 'string' && typeof candidate.installed === 'boolean';
}

/**
 * Subscribes before asking, so an update found at any moment after the watch starts is
 * delivered; delivers at most once, and never after the watch has ended.
 */
function watchUpdate(bridge: ShellBridge, onUpdate: (update: UpdateReady) => void): () => void {
  let finished = false;
  let unlisten: (() => void) | null = null;

  const deliver = (value: unknown) => {
    if (finished || value === null || value === undefined) return;
    if (!isUpdateReady(value)) return;
    finished = true;
    onUpdate(value);
  };

  bridge
    .listen('update-ready', deliver)
    .then((remove) => {
      if (finished) {
        remove();
        return;
      }
      unlisten = remove;
      bridge.invoke('pending_update', {}).then(deliver, () => undefined);
    })
    .catch(() => undefined);

  return () => {
    finished = true;
    unlisten?.();
    unlisten = null;
  };
}
