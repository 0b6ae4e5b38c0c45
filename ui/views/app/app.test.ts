import { describe, expect, test, vi } from 'vitest';
import type { CatalogIndex } from '../../gamedata/catalogIndex';
import { VeltraDbError } from '../../gamedata/request';
import { progressOncePerFrame, runAttempt, progressPercent, type AttemptFlag, type LoadGameData, type Phase, type WholeIndexSteps } from './attempt';
import { findRoot, readStartup } from './pageStart';

const indexA = { version: 'a' } as unknown as CatalogIndex;
const indexB = { version: 'b' } as unknown as CatalogIndex;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function recorder() {
  const phases: Phase[] = [];
  return { phases, setPhase: (phase: Phase) => phases.push(phase) };
}

describe('readStartup', () => {
  function fakeHost(overrides: Partial<Record<'systemLocale' | 'loadSettings' | 'saveSettings', () => Promise<unknown>>> = {}) {
    const saved: unknown[] = [];
    const host = {
      systemLocale: vi.fn(async () => 'de-AT' as string | null),
      loadSettings: vi.fn(async (): Promise<unknown> => ({ document: { theme: 'morvhal', stray: 1 }, damaged: [] })),
      saveSettings: vi.fn(async (settings: unknown) => {
        saved.push(settings);
      }),
      ...overrides,
    } as Parameters<typeof readStartup>[0];
    return { host, saved };
  }

  test('repairs what was stored with the system language and saves the repaired form back', async () => {
    const { host, saved } = fakeHost();
    const startup = await readStartup(host);
    expect(startup.systemLanguage).toBe('de');
    expect(startup.settings.theme).toBe('morvhal');
    expect(startup.settings).not.toHaveProperty('stray');
    expect(saved).toEqual([startup.settings]);
    expect(startup).toMatchObject({ damaged: [], savedAtStart: true });
  });

  test('settings stored as they are repaired are not written again, and count as saved', async () => {
    const repaired = (await readStartup(fakeHost().host)).settings;
    const { host, saved } = fakeHost({ loadSettings: async () => ({ document: JSON.parse(JSON.stringify(repaired)), damaged: [] }) });
    const startup = await readStartup(host);
    expect(startup.settings).toEqual(repaired);
    expect(saved).toEqual([]);
    expect(startup.savedAtStart).toBe(true);
  });

  test.each([
    ['systemLocale fails', { systemLocale: () => Promise.reject(new Error('no locale')) }, 'en', 'Main'],
    ['loadSettings fails', { loadSettings: () => Promise.reject(new Error('unreadable')) }, 'de', 'Hauptprofil'],
    ['nothing is stored', { loadSettings: async () => ({ document: null, damaged: [] }) }, 'de', 'Hauptprofil'],
  ])('%s: starts from defaults in the language that follows', async (_, overrides, language, profileName) => {
    const { host } = fakeHost(overrides);
    const startup = await readStartup(host);
    expect(startup.systemLanguage).toBe(language);
    expect(startup.settings.profiles[0].name).toBe(profileName);
    expect(startup.damaged).toEqual([]);
  });

  test('unreadable files set aside: defaults in the system language, stored at once, and the kept paths handed on', async () => {
    const kept = ['/home/ana/.config/app/settings.damaged-20261217-055619.json'];
    const { host, saved } = fakeHost({ loadSettings: async () => ({ document: null, damaged: kept }) });
    const startup = await readStartup(host);
    expect(startup.settings).toMatchObject({ language: null, profiles: [{ name: 'Hauptprofil' }] });
    expect(saved).toEqual([startup.settings]);
    expect(startup).toMatchObject({ damaged: kept, savedAtStart: true });
  });

  test('asks for the settings without waiting for the system locale', async () => {
    const locale = deferred<string | null>();
    const { host } = fakeHost({ systemLocale: () => locale.promise });
    const startup = readStartup(host);
    await Promise.resolve();
    expect(host.loadSettings).toHaveBeenCalledTimes(1);
    locale.resolve('es-MX');
    await expect(startup).resolves.toMatchObject({ systemLanguage: 'es', settings: { theme: 'morvhal' } });
  });

  test('a failed load writes nothing at start, so a document the host could not read stays as it is', async () => {
    const { host, saved } = fakeHost({ loadSettings: () => Promise.reject(new Error('storage full')) });
    await expect(readStartup(host)).resolves.toMatchObject({ savedAtStart: false, damaged: [] });
    expect(saved).toEqual([]);
  });

  test('a failed save of the repaired settings does not stop the start, and is handed on to be told', async () => {
    const { host } = fakeHost({ saveSettings: () => Promise.reject(new Error('disk full')) });
    await expect(readStartup(host)).resolves.toMatchObject({ systemLanguage: 'de', savedAtStart: false });
  });

  test('a page without a root element stops with "missing #root"', () => {
    expect(() => findRoot({ getElementById: () => null })).toThrow('missing #root');
  });
});

describe('runAttempt', () => {
  test('reports progress as a fraction, then the index, then a newer index from the refresh', async () => {
    const refresh = deferred<CatalogIndex | null>();
    const load: LoadGameData = async (onProgress) => {
      onProgress(0, 1);
      onProgress(53, 125);
      return { base: indexA, refresh: refresh.promise };
    };
    const { phases, setPhase } = recorder();
    const running = runAttempt(load, setPhase, { current: true });
    refresh.resolve(indexB);
    await running;
    expect(phases).toEqual([
      { name: 'loading', progress: 0 },
      { name: 'loading', progress: 0.424 },
      { name: 'ready', base: indexA },
      { name: 'ready', base: indexB },
    ]);
  });

  test('a refresh that brings nothing leaves the phase alone', async () => {
    const { phases, setPhase } = recorder();
    await runAttempt(async () => ({ base: indexA, refresh: Promise.resolve(null) }), setPhase, { current: true });
    expect(phases).toEqual([{ name: 'ready', base: indexA }]);
  });

  test.each([
    ['a time-out', new VeltraDbError({ kind: 'timeout' }), { kind: 'timeout' }],
    ['too many pages', new VeltraDbError({ kind: 'pages', pages: 4000 }), { kind: 'pages', pages: 4000 }],
    ['any other failure', new TypeError('Failed to fetch'), null],
  ])('%s fails with its reason', async (_, error, reason) => {
    const { phases, setPhase } = recorder();
    await runAttempt(() => Promise.reject(error), setPhase, { current: true });
    expect(phases.at(-1)).toEqual({ name: 'failed', reason });
  });

  test('an abandoned attempt changes nothing any more, whatever it later hears', async () => {
    const slow = deferred<never>();
    const { phases, setPhase } = recorder();
    const flag: AttemptFlag = { current: true };
    let report: (done: number, total: number) => void = () => undefined;
    const running = runAttempt((onProgress) => {
      report = onProgress;
      return slow.promise;
    }, setPhase, flag);
    flag.current = false;
    report(5, 10);
    slow.reject(new VeltraDbError({ kind: 'timeout' }));
    await running;
    expect(phases).toEqual([]);
  });

  test('a refresh arriving after the page went away is dropped', async () => {
    const refresh = deferred<CatalogIndex | null>();
    const { phases, setPhase } = recorder();
    const flag: AttemptFlag = { current: true };
    const running = runAttempt(async () => ({ base: indexA, refresh: refresh.promise }), setPhase, flag);
    await Promise.resolve();
    await Promise.resolve();
    flag.current = false;
    refresh.resolve(indexB);
    await running;
    expect(phases.at(-1)).toEqual({ name: 'ready', base: indexA });
  });

  describe('with a first index that is not whole', () => {
    const first = { version: 'a', complete: false } as unknown as CatalogIndex;
    const whole = { version: 'a', complete: true } as unknown as CatalogIndex;

    function slowWhole() {
      const done = deferred<CatalogIndex>();
      const work = { run: vi.fn(() => done.promise), now: vi.fn(() => whole) };
      return { done, work };
    }

    function steps() {
      const frame = deferred<void>();
      const prepared: CatalogIndex[] = [];
      const wholeSteps: WholeIndexSteps = {
        afterFirstFrame: () => frame.promise,
        prepare: async (index) => {
          prepared.push(index);
        },
      };
      return { frame, prepared, wholeSteps };
    }

    test('shows the first index, builds the whole one only after its frame, prepares it, then shows it and a refresh', async () => {
      const { done, work } = slowWhole();
      const { frame, prepared, wholeSteps } = steps();
      const refresh = deferred<CatalogIndex | null>();
      const { phases, setPhase } = recorder();
      const running = runAttempt(async () => ({ base: first, whole: work, refresh: refresh.promise }), setPhase, { current: true }, wholeSteps);
      await vi.waitFor(() => expect(phases).toHaveLength(1));
      expect(phases[0]).toMatchObject({ name: 'ready', base: first, wholeNow: expect.any(Function) });
      expect(work.run).not.toHaveBeenCalled();
      frame.resolve();
      await vi.waitFor(() => expect(work.run).toHaveBeenCalled());
      done.resolve(whole);
      refresh.resolve(indexB);
      await running;
      // The refreshed index is prepared before it is shown, as the whole one was.
      expect(prepared).toEqual([whole, indexB]);
      expect(phases.slice(1)).toEqual([
        { name: 'ready', base: whole },
        { name: 'ready', base: indexB },
      ]);
    });

    test('wholeNow shows the whole index at once, before its slices are done', async () => {
      const { work } = slowWhole();
      const { phases, setPhase } = recorder();
      void runAttempt(async () => ({ base: first, whole: work, refresh: Promise.resolve(null) }), setPhase, { current: true }, steps().wholeSteps);
      await vi.waitFor(() => expect(phases).toHaveLength(1));
      const shown = phases[0];
      if (shown.name !== 'ready' || !shown.wholeNow) throw new Error('no way to make the index whole');
      shown.wholeNow();
      expect(work.now).toHaveBeenCalledTimes(1);
      expect(phases.at(-1)).toEqual({ name: 'ready', base: whole });
    });

    test('an abandoned attempt neither shows the whole index nor a refresh', async () => {
      const { done, work } = slowWhole();
      const { frame, wholeSteps } = steps();
      const { phases, setPhase } = recorder();
      const flag: AttemptFlag = { current: true };
      const running = runAttempt(async () => ({ base: first, whole: work, refresh: Promise.resolve(indexB) }), setPhase, flag, wholeSteps);
      await vi.waitFor(() => expect(phases).toHaveLength(1));
      flag.current = false;
      frame.resolve();
      done.resolve(whole);
      await running;
      const shown = phases[0];
      if (shown.name === 'ready') shown.wholeNow?.();
      expect(phases).toHaveLength(1);
    });
  });

  test.each([
    [0, 0],
    [0.424, 42],
    [0.425, 43],
    [0.999, 100],
    [1, 100],
  ])('progress %f shows %i per cent', (progress, percent) => {
    expect(progressPercent(progress)).toBe(percent);
  });
});

describe('progressOncePerFrame', () => {
  function frames() {
    const waiting = new Map<number, () => void>();
    let next = 1;
    return {
      request: (draw: () => void) => {
        waiting.set(next, draw);
        return next++;
      },
      cancel: (frame: number) => waiting.delete(frame),
      draw() {
        const due = [...waiting.values()];
        waiting.clear();
        for (const draw of due) draw();
      },
    };
  }

  test('the first report shows at once, without a frame: a window not shown yet draws none', () => {
    const { phases, setPhase } = recorder();
    const frame = frames();
    const set = progressOncePerFrame(setPhase, frame.request, frame.cancel);
    set({ name: 'loading', progress: 0 });
    expect(phases).toEqual([{ name: 'loading', progress: 0 }]);
  });

  test('after it, many reports within a frame reach the screen once, with the latest value', () => {
    const { phases, setPhase } = recorder();
    const frame = frames();
    const set = progressOncePerFrame(setPhase, frame.request, frame.cancel);
    for (const progress of [0, 0.1, 0.2]) set({ name: 'loading', progress });
    expect(phases).toEqual([{ name: 'loading', progress: 0 }]);
    frame.draw();
    set({ name: 'loading', progress: 0.3 });
    frame.draw();
    frame.draw();
    expect(phases).toEqual([
      { name: 'loading', progress: 0 },
      { name: 'loading', progress: 0.2 },
      { name: 'loading', progress: 0.3 },
    ]);
  });

  test.each<[string, Phase]>([
    ['the index', { name: 'ready', base: indexA }],
    ['a failure', { name: 'failed', reason: null }],
  ])('%s goes through at once, and progress still waiting never shows after it', (_, phase) => {
    const { phases, setPhase } = recorder();
    const frame = frames();
    const set = progressOncePerFrame(setPhase, frame.request, frame.cancel);
    set({ name: 'loading', progress: 0 });
    set({ name: 'loading', progress: 0.9 });
    set(phase);
    frame.draw();
    expect(phases).toEqual([{ name: 'loading', progress: 0 }, phase]);
  });
});
