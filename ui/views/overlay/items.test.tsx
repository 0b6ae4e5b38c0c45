// @vitest-environment jsdom
import { createRoot, createSignal } from 'solid-js';
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { buildIndex, type CatalogIndex } from '../../gamedata/catalogIndex';
import { fakeHost } from '../../gamedata/testing/fixtures';
import { setLanguage, setOpacity, setTheme, toggleFavorite } from '../../settings/changes';
import type { Settings } from '../../settings/document';
import type { Language } from '../../settings/language';
import { settingsWith, smallCatalog, smallIndex } from '../../settings/testing/fixtures';
import { StoreProvider, useStore, type StoreValue } from '../../settings/store';
import { ItemsProvider, useItems } from './items';

interface Joined {
  store: StoreValue;
  catalog: ReturnType<typeof useItems>;
  setBase(base: CatalogIndex): void;
  dispose(): void;
}

/** The store and the items over it, as the main view joins them; the index can be replaced. */
function renderItems(initial: Settings = settingsWith(), systemLanguage: Language = 'fr'): Joined {
  return createRoot((dispose) => {
    const [base, setBase] = createSignal(smallIndex);
    let joined: Omit<Joined, 'setBase' | 'dispose'> | undefined;
    function Capture() {
      joined = { store: useStore(), catalog: useItems() };
      return null;
    }
    <StoreProvider initial={initial} systemLanguage={systemLanguage} host={fakeHost()}>
      <ItemsProvider base={base()}>
        <Capture />
      </ItemsProvider>
    </StoreProvider>;
    return { ...joined!, setBase, dispose };
  });
}

let rendered: Joined[] = [];
const render = (...args: Parameters<typeof renderItems>) => {
  const joined = renderItems(...args);
  rendered.push(joined);
  return joined;
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  rendered.forEach((joined) => joined.dispose());
  rendered = [];
  vi.useRealTimers();
});

describe('items outside their provider', () => {
  test('useItems throws', () => {
    expect(() => createRoot(() => useItems())).toThrow('useItems outside ItemsProvider');
  });
});

describe('live items', () => {
  it('derives the items again from each new document', () => {
    const { store, catalog } = render(settingsWith({ profiles: [{ id: 'p1', name: 'A', favorites: [12, 999] }] }));
    expect(catalog().byId.get(12)?.name).toBe('Alma');
    store.update((settings) => toggleFavorite(settings, catalog(), 40));
    expect(store.settings().profiles[0].favorites).toEqual([12, 40]);
    store.update((settings) => ({
      ...settings,
      customs: [{ id: 'c1', kind: 'position', name: 'Forge', x: 0, y: 0, icon: 'gem', color: '#efb504', zaap: null }],
    }));
    expect(catalog().items[0].id).toBe('c1');
  });

  it('keeps the same items through changes that touch neither own positions nor corrections', () => {
    const { store, catalog } = render();
    const before = catalog();
    store.update((settings) => setOpacity(setTheme(settings, 'night'), 50));
    store.update((settings) => toggleFavorite(settings, before, 40));
    expect(catalog()).toBe(before);
    store.update((settings) => ({ ...settings, fixes: { '40': { x: 7, y: 7 } } }));
    expect(catalog()).not.toBe(before);
    expect(catalog().byId.get(40)?.positions[0]).toMatchObject({ x: 7, y: 7 });
  });

  it('derives the items from a newer index while keeping the document', () => {
    const { store, catalog, setBase } = render();
    store.update((settings) => setTheme(settings, 'night'));
    const newer = buildIndex({ ...smallCatalog, version: 'v2', npcs: smallCatalog.npcs.slice(1) });
    setBase(newer);
    expect(catalog().base).toBe(newer);
    expect(catalog().byId.has(12)).toBe(false);
    expect(store.settings().theme).toBe('night');
  });

  test.each([
    [null, 'fr', 'fr'],
    [null, 'en', 'en'],
    ['de', 'fr', 'de'],
    ['es', 'en', 'es'],
  ] as const)('stored language %j on a %j system gives items in %j', (language, system, lang) => {
    const { catalog } = render(settingsWith({ language }), system);
    expect(catalog().lang).toBe(lang);
  });

  it('follows a change of language at once, and the document’s language with it', () => {
    const { store, catalog } = render();
    store.update((settings) => setLanguage(settings, 'en'));
    expect(catalog().lang).toBe('en');
    expect(document.documentElement.lang).toBe('en');
  });
});
