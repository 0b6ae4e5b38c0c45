import { describe, expect, test } from 'vitest';
import { createBrowserHost, damagedStamp, DAMAGED_SETTINGS_PREFIX, FIRST_FRAME_STORAGE_KEY, SETTINGS_STORAGE_KEY } from './browser';

/**
 * The browser's local storage in memory; `refuse` makes every write of a new entry fail as a full
 * storage does, and `quota` (characters, keys and values) every write that would go past it.
 */
class MemoryStorage implements Storage {
  readonly entries = new Map<string, string>();
  refuse = false;
  quota = Infinity;
  get length() {
    return this.entries.size;
  }
  key(index: number) {
    return [...this.entries.keys()][index] ?? null;
  }
  getItem(key: string) {
    return this.entries.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.refuse && !this.entries.has(key) && key !== SETTINGS_STORAGE_KEY) {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    const others = [...this.entries].filter(([name]) => name !== key).reduce((sum, [name, text]) => sum + name.length + text.length, 0);
    if (others + key.length + String(value).length > this.quota) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    this.entries.set(key, String(value));
  }
  removeItem(key: string) {
    this.entries.delete(key);
  }
  clear() {
    this.entries.clear();
  }
}

/** A browser host over `storage` whose clock starts at `start` and moves on `stepMs` at each reading. */
function hostOver(storage: Storage, start = Date.UTC(2026, 11, 17, 5, 56, 19, 123), stepMs = 1000) {
  let time = start - stepMs;
  return createBrowserHost({
    localStorage: storage,
    indexedDB: {} as IDBFactory,
    clipboard: undefined,
    languages: ['fr-FR'],
    language: 'fr-FR',
    portraitCacheBase: 'http://127.0.0.1:47801/',
    now: () => new Date((time += stepMs)),
  });
}

function storageWith(entries: Record<string, string>): MemoryStorage {
  const storage = new MemoryStorage();
  for (const [key, value] of Object.entries(entries)) storage.setItem(key, value);
  return storage;
}

/** Settings text a hand or another program broke: cut short, with odd characters kept as they are. */
const BROKEN = '{"profiles":[{"id":"p1","name":"Forgeron é\u0000\ud800 ’ \u2028","favorites":[12,';

describe('settings in local storage', () => {
  test.each<[string, string | null, unknown]>([
    ['no entry', null, null],
    ['an empty entry', '', null],
    ['a JSON document', '{"language":"de","opacity":0.5}', { language: 'de', opacity: 0.5 }],
    ['JSON that is no document', '"fr"', 'fr'],
  ])('%s is read as it is, with nothing set aside', async (_case, text, document) => {
    const storage = new MemoryStorage();
    if (text !== null) storage.setItem(SETTINGS_STORAGE_KEY, text);
    await expect(hostOver(storage).loadSettings()).resolves.toEqual({ document, damaged: [], firstFrame: null });
    expect(storage.getItem(SETTINGS_STORAGE_KEY)).toBe(text);
  });

  test('text that is not JSON is moved, byte for byte, to a stamped entry named in the answer', async () => {
    const storage = storageWith({ [SETTINGS_STORAGE_KEY]: BROKEN, other: 'x' });
    const stored = await hostOver(storage).loadSettings();
    const kept = `${DAMAGED_SETTINGS_PREFIX}20261217-055619123`;
    expect(stored).toEqual({ document: null, damaged: [kept], firstFrame: null });
    expect(storage.getItem(kept)).toBe(BROKEN);
    expect(storage.getItem(SETTINGS_STORAGE_KEY)).toBeNull();
    expect(storage.getItem('other')).toBe('x');
  });

  test('a save after the move writes the settings entry and leaves the kept text alone', async () => {
    const storage = storageWith({ [SETTINGS_STORAGE_KEY]: BROKEN });
    const host = hostOver(storage);
    const [kept] = (await host.loadSettings()).damaged;
    await host.saveSettings({ schemaVersion: 2 });
    expect(storage.getItem(kept)).toBe(BROKEN);
    await expect(host.loadSettings()).resolves.toEqual({ document: { schemaVersion: 2 }, damaged: [], firstFrame: null });
  });

  test('keeps the three newest set-aside entries', async () => {
    const storage = new MemoryStorage();
    const host = hostOver(storage);
    const keptKeys: string[] = [];
    for (const n of [1, 2, 3, 4, 5]) {
      storage.setItem(SETTINGS_STORAGE_KEY, `${BROKEN}${n}`);
      keptKeys.push(...(await host.loadSettings()).damaged);
    }
    const left = [...storage.entries.keys()].filter((key) => key.startsWith(DAMAGED_SETTINGS_PREFIX)).sort();
    expect(left).toEqual(keptKeys.slice(2));
    expect(left.map((key) => storage.getItem(key))).toEqual([`${BROKEN}3`, `${BROKEN}4`, `${BROKEN}5`]);
  });

  test('two set aside within the same millisecond are both kept', async () => {
    const storage = new MemoryStorage();
    const host = hostOver(storage, Date.UTC(2027, 0, 2, 3, 4, 5, 6), 0);
    storage.setItem(SETTINGS_STORAGE_KEY, 'first{');
    const [first] = (await host.loadSettings()).damaged;
    storage.setItem(SETTINGS_STORAGE_KEY, 'second{');
    const [second] = (await host.loadSettings()).damaged;
    expect([first, second]).toEqual([`${DAMAGED_SETTINGS_PREFIX}20270102-030405006`, `${DAMAGED_SETTINGS_PREFIX}20270102-030405006-2`]);
    expect([storage.getItem(first), storage.getItem(second)]).toEqual(['first{', 'second{']);
  });

  test('a storage that cannot take the copy fails the load and still holds the text', async () => {
    const storage = storageWith({ [SETTINGS_STORAGE_KEY]: BROKEN });
    storage.refuse = true;
    await expect(hostOver(storage).loadSettings()).rejects.toThrow(/quota/);
    expect([...storage.entries]).toEqual([[SETTINGS_STORAGE_KEY, BROKEN]]);
  });

  test.each([
    [Date.UTC(2026, 0, 5, 9, 8, 7, 6), '20260105-090807006'],
    [Date.UTC(2026, 11, 31, 23, 59, 59, 999), '20261231-235959999'],
  ])('stamps %i as %s', (time, stamp) => {
    expect(damagedStamp(new Date(time))).toBe(stamp);
  });
});

describe('the first frame beside the settings', () => {
  test('is stored with the settings, read back with them, and dropped when a catalog is stored', async () => {
    const storage = new MemoryStorage();
    const host = hostOver(storage);
    await host.saveSettings({ theme: 'a' }, { format: 1, npcIds: [7] });
    await host.saveSettings({ theme: 'b' });
    await expect(host.loadSettings()).resolves.toEqual({ document: { theme: 'b' }, damaged: [], firstFrame: { format: 1, npcIds: [7] } });
    // This test's store has no database: the catalog itself is not stored, the first frame is dropped before.
    await host.saveCatalog({ format: 1 }).catch(() => undefined);
    expect(storage.getItem(FIRST_FRAME_STORAGE_KEY)).toBeNull();
    await expect(host.loadSettings()).resolves.toMatchObject({ firstFrame: null });
  });

  test.each([
    ['no settings stored', { [FIRST_FRAME_STORAGE_KEY]: '{"format":1}' }],
    ['a first frame that is not JSON', { [SETTINGS_STORAGE_KEY]: '{}', [FIRST_FRAME_STORAGE_KEY]: '{"format":' }],
  ])('reads as none with %s', async (_case, entries) => {
    await expect(hostOver(storageWith(entries)).loadSettings()).resolves.toMatchObject({ firstFrame: null });
  });

  test('a full store keeps the settings and goes on without a first frame', async () => {
    const storage = storageWith({ [SETTINGS_STORAGE_KEY]: '{}' });
    storage.refuse = true;
    await hostOver(storage).saveSettings({ theme: 'c' }, { format: 1 });
    expect(JSON.parse(storage.getItem(SETTINGS_STORAGE_KEY)!)).toEqual({ theme: 'c' });
    expect(storage.getItem(FIRST_FRAME_STORAGE_KEY)).toBeNull();
  });

  test('settings that fit only without the stored first frame take its room', async () => {
    const storage = new MemoryStorage();
    const host = hostOver(storage);
    await host.saveSettings({ note: 'a' }, { format: 1, zones: 'x'.repeat(400) });
    storage.quota = 600;
    const larger = { note: 'b'.repeat(300) };
    await host.saveSettings(larger, { format: 1, zones: 'y'.repeat(400) });
    expect(JSON.parse(storage.getItem(SETTINGS_STORAGE_KEY)!)).toEqual(larger);
    expect(storage.getItem(FIRST_FRAME_STORAGE_KEY)).toBeNull();
  });

  test('settings too large even alone are refused, and the stored ones stay', async () => {
    const storage = new MemoryStorage();
    const host = hostOver(storage);
    await host.saveSettings({ note: 'a' });
    storage.quota = 100;
    await expect(host.saveSettings({ note: 'b'.repeat(300) })).rejects.toThrow(/quota/);
    expect(JSON.parse(storage.getItem(SETTINGS_STORAGE_KEY)!)).toEqual({ note: 'a' });
  });
});
