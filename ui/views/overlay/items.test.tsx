// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { buildIndex, type CatalogIndex } from '../../gamedata/catalogIndex';
import { fakeHost } from '../../gamedata/testing/fixtures';
import { setLanguage, setOpacity, setTheme, toggleFavorite } from '../../settings/changes';
import type { Settings } from '../../settings/document';
import type { Language } from '../../settings/language';
import { StoreProvider, useStore } from '../../settings/store';
import { settingsWith, smallCatalog, smallIndex } from '../../settings/testing/fixtures';
import { ItemsProvider, useItems } from './items';

function useStoreAndItems() {
  return { store: useStore(), catalog: useItems() };
}

/** The store and the items over it, as the main view joins them; `base` is read at each render. */
function renderItems(initial: Settings = settingsWith(), systemLanguage: Language = 'fr', base: () => CatalogIndex = () => smallIndex) {
  const host = fakeHost();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <StoreProvider initial={initial} systemLanguage={systemLanguage} host={host}>
      <ItemsProvider base={base()}>{children}</ItemsProvider>
    </StoreProvider>
  );
  return renderHook(useStoreAndItems, { wrapper });
}

describe('items outside their provider', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
  afterEach(() => vi.restoreAllMocks());

  test('useItems throws', () => {
    expect(() => renderHook(useItems)).toThrow('useItems outside ItemsProvider');
  });
});

describe('live items', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('derives the items again from each new document', () => {
    const { result } = renderItems(settingsWith({ profiles: [{ id: 'p1', name: 'A', favorites: [12, 999] }] }));
    expect(result.current.catalog.byId.get(12)?.name).toBe('Alma');
    act(() => result.current.store.update((settings) => toggleFavorite(settings, result.current.catalog, 40)));
    expect(result.current.store.settings.profiles[0].favorites).toEqual([12, 40]);
    act(() =>
      result.current.store.update((settings) => ({
        ...settings,
        customs: [{ id: 'c1', kind: 'position', name: 'Forge', x: 0, y: 0, icon: 'gem', color: '#efb504', zaap: null }],
      })),
    );
    expect(result.current.catalog.items[0].id).toBe('c1');
  });

  it('keeps the same items through changes that touch neither own positions nor corrections', () => {
    const { result } = renderItems();
    const before = result.current.catalog;
    act(() => result.current.store.update((settings) => setOpacity(setTheme(settings, 'night'), 50)));
    act(() => result.current.store.update((settings) => toggleFavorite(settings, before, 40)));
    expect(result.current.catalog).toBe(before);
    act(() => result.current.store.update((settings) => ({ ...settings, fixes: { '40': { x: 7, y: 7 } } })));
    expect(result.current.catalog).not.toBe(before);
    expect(result.current.catalog.byId.get(40)?.positions[0]).toMatchObject({ x: 7, y: 7 });
  });

  it('derives the items from a newer index while keeping the document', () => {
    let base = smallIndex;
    const { result, rerender } = renderItems(settingsWith(), 'fr', () => base);
    act(() => result.current.store.update((settings) => setTheme(settings, 'night')));
    base = buildIndex({ ...smallCatalog, version: 'v2', npcs: smallCatalog.npcs.slice(1) });
    rerender();
    expect(result.current.catalog.base).toBe(base);
    expect(result.current.catalog.byId.has(12)).toBe(false);
    expect(result.current.store.settings.theme).toBe('night');
  });

  test.each([
    [null, 'fr', 'fr'],
    [null, 'en', 'en'],
    ['de', 'fr', 'de'],
    ['es', 'en', 'es'],
  ] as const)('stored language %j on a %j system gives items in %j', (language, system, lang) => {
    const { result } = renderItems(settingsWith({ language }), system);
    expect(result.current.catalog.lang).toBe(lang);
  });

  it('follows a change of language at once', () => {
    const { result } = renderItems();
    act(() => result.current.store.update((settings) => setLanguage(settings, 'en')));
    expect(result.current.catalog.lang).toBe('en');
  });
});
