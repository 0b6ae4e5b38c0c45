import type { HostServices } from './types';

export const SETTINGS_STORAGE_KEY = 'pnj-veltra-settings';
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
}

/** Host services of a plain browser: documents in the origin's storage, no window control, no updates. */
export function createBrowserHost(env: BrowserEnvironment): HostServices {
  const nothing = async () => undefined;
  const cacheBase = env.portraitCacheBase.replace(/\/+$/, '');

  return {
    native: false,
    systemLocale: async () => env.languages[0] ?? env.language ?? null,
    loadSettings: async () => {
      const text = env.localStorage.getItem(SETTINGS_STORAGE_KEY);
      return text === null || text === '' ? null : (JSON.parse(text) as unknown);
    },
    saveSettings: async (settings) => {
      env.localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(settings));
    },
    loadCatalog: async () => {
      const stored = await withCatalogStore(env.indexedDB, 'readonly', (store) => store.get(CATALOG_KEY));
      return stored === undefined ? null : stored;
    },
    saveCatalog: async (catalog) => {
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
