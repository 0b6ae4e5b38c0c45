// @vitest-environment jsdom
import { createRoot, createSignal } from 'solid-js';
import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { fakeHost } from '../gamedata/testing/fixtures';
import type { HostServices } from '../host/types';
import { addProfile, setLanguage, setOpacity, setTheme } from './changes';
import type { Settings } from './document';
import { OUTSIDE_LANGUAGE_PROVIDER, useI18n, type LanguageContextValue } from './i18n';
import type { Language } from './language';
import { OUTSIDE_STORE_PROVIDER, StoreProvider, useStore, type FirstFrameSource, type StoreValue } from './store';
import { settingsWith } from './testing/fixtures';

interface RecordingHost extends HostServices {
  readonly saves: Settings[];
  /** The first frame given with each save, undefined when none was. */
  readonly frames: unknown[];
  readonly opacities: number[];
}

/** A native host that keeps every settings save and opacity it is given. */
function recordingHost(): RecordingHost {
  const saves: Settings[] = [];
  const frames: unknown[] = [];
  const opacities: number[] = [];
  return {
    ...fakeHost(),
    saves,
    frames,
    opacities,
    native: true,
    saveSettings: async (settings, frame) => {
      saves.push(settings as Settings);
      frames.push(frame);
    },
    setOpacity: async (opacity) => void opacities.push(opacity),
  };
}

interface Mounted {
  store: StoreValue;
  i18n: LanguageContextValue;
}

const disposers: (() => void)[] = [];
afterEach(() => disposers.splice(0).forEach((dispose) => dispose()));

/** The store and the language under it, as the page mounts them, over `host`. */
function mountStore(
  host: HostServices,
  initial: Settings = settingsWith(),
  systemLanguage: Language = 'fr',
  savedAtStart?: boolean,
  firstFrame?: FirstFrameSource,
): Mounted {
  return createRoot((dispose) => {
    disposers.push(dispose);
    let mounted: Mounted | undefined;
    function Capture() {
      mounted = { store: useStore(), i18n: useI18n() };
      return null;
    }
    <StoreProvider initial={initial} systemLanguage={systemLanguage} host={host} savedAtStart={savedAtStart} firstFrame={firstFrame}>
      <Capture />
    </StoreProvider>;
    return mounted!;
  });
}

function renderStore(initial: Settings = settingsWith(), systemLanguage: Language = 'fr') {
  const host = recordingHost();
  return { host, ...mountStore(host, initial, systemLanguage) };
}

describe('reads outside their providers', () => {
  test.each([
    ['useStore', useStore, OUTSIDE_STORE_PROVIDER],
    ['useI18n', useI18n, OUTSIDE_LANGUAGE_PROVIDER],
  ])('%s throws %j', (_name, read, message) => {
    expect(() => createRoot((dispose) => {
      disposers.push(dispose);
      return (read as () => unknown)();
    })).toThrow(message);
  });
});

describe('settings store', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('applies each change to the document left by the previous one', () => {
    const { store } = renderStore();
    store.update((settings) => addProfile(settings, 'pa', 'fr'));
    store.update((settings) => addProfile(settings, 'pb', 'fr'));
    expect(store.settings().profiles.map((profile) => profile.name)).toEqual(['Principal', 'Profil 2', 'Profil 3']);
    expect(store.settings().profile).toBe('pb');
  });

  it('saves three quick changes once, with the third document, 250 ms after the third', async () => {
    const { store, host } = renderStore();
    for (const theme of ['one', 'two', 'three']) {
      store.update((settings) => setTheme(settings, theme));
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(host.saves).toEqual([]);
    await vi.advanceTimersByTimeAsync(150);
    expect(host.saves.map((saved) => saved.theme)).toEqual(['three']);
    expect(host.saves[0]).toBe(store.settings());
  });

  it('a change that returns the same document neither shows nor saves anything', async () => {
    const { store, host } = renderStore();
    const before = store.settings();
    store.update((settings) => settings);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.settings()).toBe(before);
    expect(host.saves).toEqual([]);
  });

  it('a flush 100 ms after a change has saved it when it completes', async () => {
    const { store, host } = renderStore();
    store.update((settings) => setTheme(settings, 'night'));
    await vi.advanceTimersByTimeAsync(100);
    await store.flush();
    expect(host.saves.map((saved) => saved.theme)).toEqual(['night']);
  });

  test.each([
    ['the page is hidden', () => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }],
    ['the page is left', () => window.dispatchEvent(new Event('pagehide'))],
    ['the shell asks the page to close', () => window.dispatchEvent(new Event('beforeunload'))],
  ])('flushes the pending save when %s', async (_when, leave) => {
    const { store, host } = renderStore();
    store.update((settings) => setTheme(settings, 'night'));
    try {
      leave();
      await vi.advanceTimersByTimeAsync(0);
    } finally {
      Reflect.deleteProperty(document, 'visibilityState');
    }
    expect(host.saves.map((saved) => saved.theme)).toEqual(['night']);
  });

  it('a store that is gone no longer saves when the page is left', async () => {
    const host = recordingHost();
    createRoot((dispose) => {
      <StoreProvider initial={settingsWith()} systemLanguage="fr" host={host}>
        {null}
      </StoreProvider>;
      dispose();
    });
    window.dispatchEvent(new Event('pagehide'));
    await vi.advanceTimersByTimeAsync(1000);
    expect(host.saves).toEqual([]);
  });

  it('applies the opacity at start and whenever it changes, at once', async () => {
    const { store, host } = renderStore(settingsWith({ opacity: 0.8 }));
    expect(host.opacities).toEqual([0.8]);
    store.update((settings) => setTheme(settings, 'night'));
    store.update((settings) => setOpacity(settings, 45));
    expect(host.opacities).toEqual([0.8, 0.45]);
    expect(host.saves).toEqual([]);
  });

  test.each([
    [null, 'fr', 'fr', 'Principal'],
    [null, 'en', 'en', 'Main'],
    ['de', 'fr', 'de', 'Hauptprofil'],
    ['es', 'en', 'es', 'Principal'],
  ] as const)('stored language %j on a %j system gives %j everywhere', (language, system, lang, text) => {
    const { i18n } = renderStore(settingsWith({ language }), system);
    expect(i18n.lang()).toBe(lang);
    expect(i18n.t().defaultProfile).toBe(text);
    expect(document.documentElement.lang).toBe(lang);
  });

  it('switches texts and page language at once, without renaming profiles', () => {
    const { store, i18n } = renderStore();
    store.update((settings) => setLanguage(settings, 'en'));
    expect([i18n.t().settings, document.documentElement.lang]).toEqual(['Settings', 'en']);
    expect(store.settings().profiles[0].name).toBe('Principal');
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
    const { store } = mountStore(host, settingsWith(), 'fr', savedAtStart);
    const change = async (theme: string) => {
      store.update((settings) => setTheme(settings, theme));
      await vi.advanceTimersByTimeAsync(250);
    };
    return { disk, change, status: store.saveStatus };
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

describe('the first frame saved with the settings', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  /** First frames keyed by the catalog version of the moment and the current profile's favourites. */
  function frames(storedKey: string | null = null) {
    const [version, setVersion] = createSignal('v1');
    const key = (settings: Settings) => `${version()}:${settings.profiles[0].favorites.join(',')}`;
    const source: FirstFrameSource = { storedKey, key, document: (settings) => ({ key: key(settings) }) };
    return { source, setVersion };
  }

  it('is stored with the first save, then only when it changes', async () => {
    const host = recordingHost();
    const { source } = frames();
    const { store } = mountStore(host, settingsWith(), 'fr', true, source);
    // The first frame differs from the stored one (none): it is stored without waiting for a change.
    await vi.advanceTimersByTimeAsync(250);
    expect(host.frames).toEqual([{ key: 'v1:' }]);
    store.update((settings) => setOpacity(settings, 50));
    await vi.advanceTimersByTimeAsync(250);
    store.update((settings) => ({ ...settings, profiles: [{ ...settings.profiles[0], favorites: [12] }] }));
    await vi.advanceTimersByTimeAsync(250);
    expect(host.frames).toEqual([{ key: 'v1:' }, undefined, { key: 'v1:12' }]);
    expect(host.saves.at(-1)?.profiles[0].favorites).toEqual([12]);
  });

  it('is stored again, with the settings as they are, when a newer catalog changes it', async () => {
    const host = recordingHost();
    const { source, setVersion } = frames('v1:');
    mountStore(host, settingsWith(), 'fr', true, source);
    await vi.advanceTimersByTimeAsync(1000);
    expect(host.saves).toEqual([]);
    setVersion('v2');
    await vi.advanceTimersByTimeAsync(250);
    expect(host.frames).toEqual([{ key: 'v2:' }]);
  });

  it('is given again with the next save after a save that failed', async () => {
    let full = true;
    const host = recordingHost();
    const failing: HostServices = {
      ...host,
      saveSettings: async (settings, frame) => {
        if (full) throw new Error('ENOSPC: no space left on device');
        return host.saveSettings(settings, frame);
      },
    };
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { store } = mountStore(failing, settingsWith(), 'fr', true, frames().source);
    await vi.advanceTimersByTimeAsync(250);
    full = false;
    store.update((settings) => setTheme(settings, 'night'));
    await vi.advanceTimersByTimeAsync(250);
    expect(host.frames).toEqual([{ key: 'v1:' }]);
    vi.restoreAllMocks();
  });

  it('never writes a document that could not be loaded at start, for the first frame alone', async () => {
    const host = recordingHost();
    const { store } = mountStore(host, settingsWith(), 'fr', false, frames().source);
    await vi.advanceTimersByTimeAsync(1000);
    expect(host.saves).toEqual([]);
    // The user's first change is saved as usual, with its first frame.
    store.update((settings) => setTheme(settings, 'night'));
    await vi.advanceTimersByTimeAsync(250);
    expect(host.frames).toEqual([{ key: 'v1:' }]);
  });
});
