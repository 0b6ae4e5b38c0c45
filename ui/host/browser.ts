// Types only are imported: this module also runs on its own in a browser, untranspiled imports and all.
import type { HostServices, StoredSettings } from './types';

export const SETTINGS_STORAGE_KEY = 'pnj-veltra-settings';
/** The launcher's first frame, made for the stored settings and the stored catalog. */
export const FIRST_FRAME_STORAGE_KEY = 'pnj-veltra-first-frame';
/** Entries holding settings text that could not be read, each followed by the time it was set aside. */
export const DAMAGED_SETTINGS_PREFIX = `${SETTINGS_STORAGE_KEY}.damaged-`;
/** Set-aside entries kept; older ones go. */
export const DAMAGED_SETTINGS_KEPT = 3;
export const CATALOG_DATABASE = 'pnj-veltra';
export const CATALOG_STORE = 'catalog';
export const CATALOG_KEY = 'current';

export interface BrowserEnvironment {
  localStorage: Storage;
  indexedDB: IDBFactory;
  clipboard: Pick<Clipboard, 'writeText'> | undefined;
  languages: readonly string[];
  language: string | undefined;
  portraitCacheBase: string;
  /** The clock that stamps set-aside settings. */
  now?: () => Date;
}

/** Host services of a plain browser: documents in the origin's storage, no window control, no updates. */
export function createBrowserHost(env: BrowserEnvironment): HostServices {
  const nothing = async () => undefined;
  const cacheBase = env.portraitCacheBase.replace(/\/+$/, '');

  return {
    native: false,
    systemLocale: async () => env.languages[0] ?? env.language ?? null,
    loadSettings: async () => readSettingsEntry(env.localStorage, env.now?.() ?? new Date()),
    saveSettings: async (settings, firstFrame) => {
      const text = JSON.stringify(settings);
      try {
        env.localStorage.setItem(SETTINGS_STORAGE_KEY, text);
      } catch (error) {
        // The room a stored first frame holds (a cache) goes to the user's settings first.
        if (env.localStorage.getItem(FIRST_FRAME_STORAGE_KEY) === null) throw error;
        env.localStorage.removeItem(FIRST_FRAME_STORAGE_KEY);
        env.localStorage.setItem(SETTINGS_STORAGE_KEY, text);
        return;
      }
      if (firstFrame === undefined) return;
      try {
        env.localStorage.setItem(FIRST_FRAME_STORAGE_KEY, JSON.stringify(firstFrame));
      } catch {
        // The settings are what matters; without a first frame the next start reads the catalog.
        env.localStorage.removeItem(FIRST_FRAME_STORAGE_KEY);
      }
    },
    loadCatalog: async () => {
      const stored = await withCatalogStore(env.indexedDB, 'readonly', (store) => store.get(CATALOG_KEY));
      return stored === undefined ? null : stored;
    },
    saveCatalog: async (catalog) => {
      // The first frame was made from the catalog being replaced.
      env.localStorage.removeItem(FIRST_FRAME_STORAGE_KEY);
      await withCatalogStore(env.indexedDB, 'readwrite', (store) => store.put(catalog, CATALOG_KEY));
    },
    copy: async (text) => {
      if (!env.clipboard) throw new Error('clipboard unavailable');
      await env.clipboard.writeText(text);
    },
    setOpacity: nothing,
    minimize: nothing,
    close: nothing,
    portraitUrl: (npcId) => `${cacheBase}/cached_renderer/npc/${npcId}.png`,
    watchUpdate: () => () => undefined,
    restartToUpdate: nothing,
    openDownloadPage: nothing,
  };
}

/**
 * The settings entry parsed. Text that is not JSON is moved to an entry of its own before anything
 * can write over it, and named in `damaged`; the settings then start as if nothing were stored.
 */
function readSettingsEntry(storage: Storage, now: Date): StoredSettings {
  const text = storage.getItem(SETTINGS_STORAGE_KEY);
  if (text === null || text === '') return { document: null, damaged: [], firstFrame: null };
  try {
    return { document: JSON.parse(text) as unknown, damaged: [], firstFrame: readFirstFrameEntry(storage) };
  } catch {
    return { document: null, damaged: [keepDamagedSettings(storage, text, now)], firstFrame: null };
  }
}

/** The first frame entry parsed; text that is not JSON is only a slower start, and reads as none. */
function readFirstFrameEntry(storage: Storage): unknown {
  try {
    return JSON.parse(storage.getItem(FIRST_FRAME_STORAGE_KEY) ?? 'null') as unknown;
  } catch {
    return null;
  }
}

/** A UTC time stamp whose text order is time order: 20261217-055619123. */
export function damagedStamp(date: Date): string {
  const iso = date.toISOString();
  return `${iso.slice(0, 10).replaceAll('-', '')}-${iso.slice(11, 23).replace(/[:.]/g, '')}`;
}

function keepDamagedSettings(storage: Storage, text: string, now: Date): string {
  const stamped = `${DAMAGED_SETTINGS_PREFIX}${damagedStamp(now)}`;
  let key = stamped;
  for (let n = 2; storage.getItem(key) !== null; n += 1) key = `${stamped}-${n}`;
  // Removed before the copy is written, so a storage near its quota has the room for it.
  storage.removeItem(SETTINGS_STORAGE_KEY);
  try {
    storage.setItem(key, text);
  } catch (error) {
    storage.setItem(SETTINGS_STORAGE_KEY, text);
    throw error;
  }
  dropOldDamagedSettings(storage);
  return key;
}

function dropOldDamagedSettings(storage: Storage): void {
  const kept: string[] = [];
  for (let index = 0; index < storage.length; index += 1) {
    const key = storage.key(index);
    if (key?.startsWith(DAMAGED_SETTINGS_PREFIX)) kept.push(key);
  }
  kept.sort();
  for (const key of kept.slice(0, -DAMAGED_SETTINGS_KEPT)) storage.removeItem(key);
}

/** Opens the database for one request and closes it when the transaction completes. */
function withCatalogStore(
  factory: IDBFactory,
  mode: IDBTransactionMode,
  request: (store: IDBObjectStore) => IDBRequest,
): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const opening = factory.open(CATALOG_DATABASE, 1);
    opening.onupgradeneeded = () => {
      if (!opening.result.objectStoreNames.contains(CATALOG_STORE)) {
        opening.result.createObjectStore(CATALOG_STORE);
      }
    };
    opening.onerror = () => reject(opening.error);
    opening.onsuccess = () => {
      const database = opening.result;
      try {
        const transaction = database.transaction(CATALOG_STORE, mode);
        transaction.oncomplete = () => database.close();
        transaction.onabort = () => database.close();
        const pending = request(transaction.objectStore(CATALOG_STORE));
        pending.onsuccess = () => resolve(pending.result);
        pending.onerror = () => reject(pending.error);
      } catch (error) {
        database.close();
        reject(error);
      }
    };
  });
}
