// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { useLocale } from 'react-aria-components';
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { fakeHost } from '../gamedata/testing/fixtures';
import type { HostServices } from '../host/types';
import { addProfile, setLanguage, setOpacity, setTheme } from './changes';
import type { Settings } from './document';
import { useI18n } from './i18n';
import type { Language } from './language';
import { StoreProvider, useFlush, useSaveStatus, useStore } from './store';
import { settingsWith } from './testing/fixtures';

interface RecordingHost extends HostServices {
  readonly saves: Settings[];
  readonly opacities: number[];
}

/** A native host that keeps every settings save and opacity it is given. */
function recordingHost(): RecordingHost {
  const saves: Settings[] = [];
  const opacities: number[] = [];
  return {
    ...fakeHost(),
    saves,
    opacities,
    native: true,
    saveSettings: async (settings) => void saves.push(settings as Settings),
    setOpacity: async (opacity) => void opacities.push(opacity),
  };
}

function useEverything() {
  return { store: useStore(), flush: useFlush(), i18n: useI18n(), locale: useLocale().locale };
}

function renderStore(initial: Settings = settingsWith(), systemLanguage: Language = 'fr') {
  const host = recordingHost();
  const props = { initial, systemLanguage, host };
  const wrapper = ({ children }: { children: ReactNode }) => <StoreProvider {...props}>{children}</StoreProvider>;
  const rendered = renderHook(useEverything, { wrapper });
  return { host, ...rendered };
}

describe('hooks outside their providers', () => {
  beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
  afterEach(() => vi.restoreAllMocks());

  test.each([
    ['useStore', useStore, 'useStore outside StoreProvider'],
    ['useFlush', useFlush, 'useStore outside StoreProvider'],
    ['useSaveStatus', useSaveStatus, 'useStore outside StoreProvider'],
    ['useI18n', useI18n, 'useI18n outside LanguageProvider'],
  ])('%s throws %j', (_name, hook, message) => {
    expect(() => renderHook(hook as () => unknown)).toThrow(message);
  });
});

describe('settings store', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('applies each change to the document left by the previous one', () => {
    const { result } = renderStore();
    act(() => {
      result.current.store.update((settings) => addProfile(settings, 'pa', 'fr'));
      result.current.store.update((settings) => addProfile(settings, 'pb', 'fr'));
    });
    expect(result.current.store.settings.profiles.map((profile) => profile.name)).toEqual(['Principal', 'Profil 2', 'Profil 3']);
    expect(result.current.store.settings.profile).toBe('pb');
  });

  it('saves three quick changes once, with the third document, 250 ms after the third', async () => {
    const { result, host } = renderStore();
    for (const theme of ['one', 'two', 'three']) {
      act(() => result.current.store.update((settings) => setTheme(settings, theme)));
      await act(() => vi.advanceTimersByTimeAsync(100));
    }
    expect(host.saves).toEqual([]);
    await act(() => vi.advanceTimersByTimeAsync(150));
    expect(host.saves.map((saved) => saved.theme)).toEqual(['three']);
    expect(host.saves[0]).toBe(result.current.store.settings);
  });

  it('a flush 100 ms after a change has saved it when it completes', async () => {
    const { result, host } = renderStore();
    act(() => result.current.store.update((settings) => setTheme(settings, 'night')));
    await act(() => vi.advanceTimersByTimeAsync(100));
    await act(() => result.current.flush());
    expect(host.saves.map((saved) => saved.theme)).toEqual(['night']);
  });

  it('flushes the pending save when the page is hidden', async () => {
    const { result, host } = renderStore();
    act(() => result.current.store.update((settings) => setTheme(settings, 'night')));
    await act(async () => {
      window.dispatchEvent(new Event('pagehide'));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(host.saves.map((saved) => saved.theme)).toEqual(['night']);
  });

  it('applies the opacity at start and whenever it changes, at once', async () => {
    const { result, host } = renderStore(settingsWith({ opacity: 0.8 }));
    expect(host.opacities).toEqual([0.8]);
    act(() => result.current.store.update((settings) => setTheme(settings, 'night')));
    act(() => result.current.store.update((settings) => setOpacity(settings, 45)));
    expect(host.opacities).toEqual([0.8, 0.45]);
    expect(host.saves).toEqual([]);
  });

  test.each([
    [null, 'fr', 'fr', 'fr-FR', 'Principal'],
    [null, 'en', 'en', 'en', 'Main'],
    ['de', 'fr', 'de', 'de-DE', 'Hauptprofil'],
    ['es', 'en', 'es', 'es-ES', 'Principal'],
  ] as const)('stored language %j on a %j system gives %j everywhere', (language, system, lang, locale, text) => {
    const { result } = renderStore(settingsWith({ language }), system);
    expect(result.current.i18n.lang).toBe(lang);
    expect(result.current.i18n.t.defaultProfile).toBe(text);
    expect(result.current.locale).toBe(locale);
    expect(document.documentElement.lang).toBe(lang);
  });

  it('switches texts, kit locale and page language at once, without renaming profiles', () => {
    const { result } = renderStore();
    act(() => result.current.store.update((settings) => setLanguage(settings, 'en')));
    expect([result.current.i18n.t.settings, result.current.locale, document.documentElement.lang]).toEqual(['Settings', 'en', 'en']);
    expect(result.current.store.settings.profiles[0].name).toBe('Principal');
  });
});

describe('how saving has gone', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  /** A store over a host whose saves fail while `disk.full` is set. */
  function renderFailingStore(savedAtStart: boolean) {
    const disk = { full: true };
    const host: HostServices = {
      ...recordingHost(),
      saveSettings: async () => {
        if (disk.full) throw new Error('ENOSPC: no space left on device');
      },
    };
    const wrapper = ({ children }: { children: ReactNode }) => (
      <StoreProvider initial={settingsWith()} systemLanguage="fr" host={host} savedAtStart={savedAtStart}>
        {children}
      </StoreProvider>
    );
    const rendered = renderHook(() => ({ store: useStore(), status: useSaveStatus() }), { wrapper });
    const change = async (theme: string) => {
      act(() => rendered.result.current.store.update((settings) => setTheme(settings, theme)));
      await act(() => vi.advanceTimersByTimeAsync(250));
    };
    return { disk, change, status: () => rendered.result.current.status };
  }

  it('counts one run of failures for many failed changes, and a new run after a save went through', async () => {
    const { disk, change, status } = renderFailingStore(true);
    expect(status()).toEqual({ failedRuns: 0, failing: false });
    for (const theme of ['a', 'b', 'c']) await change(theme);
    expect(status()).toEqual({ failedRuns: 1, failing: true });
    disk.full = false;
    await change('d');
    expect(status()).toEqual({ failedRuns: 1, failing: false });
    disk.full = true;
    await change('e');
    expect(status()).toEqual({ failedRuns: 2, failing: true });
  });

  it('starts inside a run when the save at page start failed', async () => {
    const { change, status } = renderFailingStore(false);
    expect(status()).toEqual({ failedRuns: 1, failing: true });
    await change('a');
    expect(status()).toEqual({ failedRuns: 1, failing: true });
  });
});
