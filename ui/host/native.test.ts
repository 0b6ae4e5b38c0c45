import { describe, expect, it, test, vi } from 'vitest';
import type { ShellBridge } from './bridge';
import { shellBridge } from './bridge';
import { createNativeHost } from './native';
import type { StoredSettings } from './types';

/** A bridge whose subscription and pending_update answers are released by the test. */
function fakeBridge(pending: unknown = null) {
  const handlers = new Set<(payload: unknown) => void>();
  let releaseListen: (() => void) | null = null;
  const calls: Array<[string, unknown]> = [];
  const bridge: ShellBridge = {
    invoke: vi.fn(async (command: string, args?: Record<string, unknown>) => {
      calls.push([command, args]);
      if (command === 'pending_update') return pending;
      if (command === 'system_locale') return 'de-DE';
      if (command === 'copy_text' && (args as { text: string }).text === 'busy') throw 'clipboard busy';
      return null;
    }),
    listen: (_event, handler) =>
      new Promise((resolve) => {
        releaseListen = () => {
          handlers.add(handler);
          resolve(() => handlers.delete(handler));
        };
      }),
    startDrag: () => undefined,
    portraitUrlPrefix: 'portrait://localhost/',
  };
  return {
    bridge,
    calls,
    handlers,
    subscribe: async () => {
      releaseListen?.();
      await new Promise((r) => setTimeout(r, 0));
    },
    emit: (payload: unknown) => handlers.forEach((h) => h(payload)),
  };
}

const update = { version: '3.0.0', installed: true };

describe('native host services', () => {
  it.each([
    ['saveSettings', (h: ReturnType<typeof createNativeHost>) => h.saveSettings({ a: 1 }), ['save_settings', { settings: { a: 1 } }]],
    ['saveCatalog', (h: ReturnType<typeof createNativeHost>) => h.saveCatalog(null), ['save_catalog', { catalog: null }]],
    ['copy', (h: ReturnType<typeof createNativeHost>) => h.copy('/travel 4,-18'), ['copy_text', { text: '/travel 4,-18' }]],
    ['setOpacity', (h: ReturnType<typeof createNativeHost>) => h.setOpacity(0.5), ['set_opacity', { opacity: 0.5 }]],
    ['minimize', (h: ReturnType<typeof createNativeHost>) => h.minimize(), ['minimize_window', {}]],
    ['close', (h: ReturnType<typeof createNativeHost>) => h.close(), ['close_window', {}]],
  ] as const)('%s sends its command with named arguments', async (_name, act, expected) => {
    const fake = fakeBridge();
    await act(createNativeHost(fake.bridge));
    expect(fake.calls).toEqual([expected]);
  });

  it('loadCatalog takes the read the shell started early, once; later reads ask load_catalog', async () => {
    const fake = fakeBridge();
    let early: Promise<unknown> | null = Promise.resolve({ format: 1, version: 'early' });
    const host = createNativeHost({ ...fake.bridge, takeStoredCatalog: () => [early, (early = null)][0] });
    expect(await host.loadCatalog()).toEqual({ format: 1, version: 'early' });
    expect(fake.calls).toEqual([]);
    expect(await host.loadCatalog()).toBeNull();
    expect(fake.calls).toEqual([['load_catalog', {}]]);
  });

  it.each([
    ['copy', (h: ReturnType<typeof createNativeHost>) => h.copy('Al\ud800ma'), ['copy_text', { text: 'Al\ufffdma' }]],
    [
      'saveCatalog',
      (h: ReturnType<typeof createNativeHost>) => h.saveCatalog({ npcs: [{ names: { fr: '\udc00' } }] }),
      ['save_catalog', { catalog: { npcs: [{ names: { fr: '\ufffd' } }] } }],
    ],
    [
      'saveSettings',
      (h: ReturnType<typeof createNativeHost>) => h.saveSettings({ fixes: { 'c\ud83d': { x: 1, y: 2 } } }),
      ['save_settings', { settings: { fixes: { 'c\ufffd': { x: 1, y: 2 } } } }],
    ],
  ] as const)('%s sends lone surrogates as U+FFFD, which the native side can store and copy', async (_name, act, expected) => {
    const fake = fakeBridge();
    await act(createNativeHost(fake.bridge));
    expect(fake.calls).toEqual([expected]);
  });

  it('passes the shell error message through as the failure', async () => {
    const host = createNativeHost(fakeBridge().bridge);
    await expect(host.copy('busy')).rejects.toBe('clipboard busy');
  });

  it('forms portrait URLs in the shell scheme and reads the locale', async () => {
    const host = createNativeHost(fakeBridge().bridge);
    expect(host.portraitUrl(12)).toBe('portrait://localhost/12');
    await expect(host.systemLocale()).resolves.toBe('de-DE');
  });
});

describe('reading the stored settings', () => {
  /** A bridge whose load_settings answers `answer`, or fails with it when `fails`. */
  function settingsBridge(answer: unknown, fails = false): ShellBridge {
    return {
      ...fakeBridge().bridge,
      invoke: async (command) => {
        if (command !== 'load_settings') return null;
        if (fails) throw answer;
        return answer;
      },
    };
  }

  const kept = ['/home/ana/.config/app/settings.damaged-20261217-055619.json', '/home/ana/.config/app/window.damaged-20261217-055619.json'];

  test.each<[string, unknown, StoredSettings]>([
    ['a sound document', { settings: { language: 'de' }, damaged: [] }, { document: { language: 'de' }, damaged: [], firstFrame: null }],
    ['nothing stored', { settings: null, damaged: [] }, { document: null, damaged: [], firstFrame: null }],
    ['files set aside at this launch', { settings: null, damaged: kept }, { document: null, damaged: kept, firstFrame: null }],
    ['unknown members beside the two', { settings: { theme: 'x' }, damaged: [], later: 1 }, { document: { theme: 'x' }, damaged: [], firstFrame: null }],
    ['a list holding things that are no paths', { settings: 1, damaged: [3, '', null, kept[0]] }, { document: 1, damaged: [kept[0]], firstFrame: null }],
    ['a list that is no list: the document stays', { settings: { language: 'es' }, damaged: kept[0] }, { document: { language: 'es' }, damaged: [], firstFrame: null }],
    ['a bare settings document', { language: 'de', profiles: [] }, { document: null, damaged: [], firstFrame: null }],
    ['null', null, { document: null, damaged: [], firstFrame: null }],
    ['a text', 'settings', { document: null, damaged: [], firstFrame: null }],
    ['a list', [{ settings: {} }], { document: null, damaged: [], firstFrame: null }],
    ['a number', 2, { document: null, damaged: [], firstFrame: null }],
    ['a first frame beside the settings', { settings: {}, damaged: [], first_frame: { format: 1 } }, { document: {}, damaged: [], firstFrame: { format: 1 } }],
  ])('reads %s', async (_case, answer, expected) => {
    await expect(createNativeHost(settingsBridge(answer)).loadSettings()).resolves.toEqual(expected);
  });

  test('a failed load fails with the shell error message', async () => {
    await expect(createNativeHost(settingsBridge('no configuration folder', true)).loadSettings()).rejects.toBe(
      'no configuration folder',
    );
  });
});

describe('watching for an update', () => {
  it('asks pending_update only once the subscription is in place', async () => {
    const fake = fakeBridge(update);
    const seen = vi.fn();
    createNativeHost(fake.bridge).watchUpdate(seen);
    await new Promise((r) => setTimeout(r, 0));
    expect(fake.calls).toEqual([]);
    await fake.subscribe();
    expect(fake.calls).toEqual([['pending_update', {}]]);
    expect(seen).toHaveBeenCalledWith(update);
  });

  it('delivers an update known at launch and also announced once', async () => {
    const fake = fakeBridge(update);
    const seen = vi.fn();
    createNativeHost(fake.bridge).watchUpdate(seen);
    await fake.subscribe();
    fake.emit(update);
    fake.emit({ version: '3.0.1', installed: false });
    expect(seen).toHaveBeenCalledTimes(1);
  });

  it('delivers a later announcement when nothing was pending', async () => {
    const fake = fakeBridge(null);
    const seen = vi.fn();
    createNativeHost(fake.bridge).watchUpdate(seen);
    await fake.subscribe();
    expect(seen).not.toHaveBeenCalled();
    fake.emit(update);
    expect(seen).toHaveBeenCalledWith(update);
  });

  it('removes a subscription that arrives after the watch ended, and never calls back', async () => {
    const fake = fakeBridge(update);
    const seen = vi.fn();
    const end = createNativeHost(fake.bridge).watchUpdate(seen);
    end();
    await fake.subscribe();
    expect(fake.handlers.size).toBe(0);
    expect(fake.calls).toEqual([]);
    expect(seen).not.toHaveBeenCalled();
  });

  it('stops listening when ended after subscribing', async () => {
    const fake = fakeBridge(null);
    const seen = vi.fn();
    const end = createNativeHost(fake.bridge).watchUpdate(seen);
    await fake.subscribe();
    end();
    expect(fake.handlers.size).toBe(0);
  });
});

describe('choosing the host', () => {
  it.each([
    [{ __PNJ_NATIVE__: true }, false],
    [{ __PNJ_NATIVE__: 'yes', __PNJ_BRIDGE__: {} }, false],
    [{}, false],
  ])('uses the native bridge only when the marker is true and the bridge exists (%j)', (scope, native) => {
    expect(shellBridge(scope as never) !== null).toBe(native);
  });

  it('uses the native bridge with the marker and the bridge', () => {
    const bridge = fakeBridge().bridge;
    expect(shellBridge({ __PNJ_NATIVE__: true, __PNJ_BRIDGE__: bridge })).toBe(bridge);
  });
});
