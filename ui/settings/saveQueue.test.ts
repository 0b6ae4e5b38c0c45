import { afterEach, beforeEach, describe, expect, it, test, vi } from 'vitest';
import { createSaveQueue, nextSaveStatus, startingSaveStatus, type SaveOutcome } from './saveQueue';

/** A save whose completion the test decides. */
function controlledSave() {
  const started: string[] = [];
  const finishers: Array<(error?: unknown) => void> = [];
  const save = vi.fn((document: string) => {
    started.push(document);
    return new Promise<void>((resolve, reject) => {
      finishers.push((error) => (error === undefined ? resolve() : reject(error)));
    });
  });
  return { save, started, finish: (index: number, error?: unknown) => finishers[index](error) };
}

describe('save queue', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('saves only the third of three changes within 250 ms, 250 ms after the third', async () => {
    const save = vi.fn(async (_document: string) => undefined);
    const queue = createSaveQueue(save);
    queue.schedule('one');
    await vi.advanceTimersByTimeAsync(100);
    queue.schedule('two');
    await vi.advanceTimersByTimeAsync(100);
    queue.schedule('three');
    await vi.advanceTimersByTimeAsync(249);
    expect(save).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(save.mock.calls).toEqual([['three']]);
  });

  it('a flush 100 ms after a change saves it at once and completes after the save', async () => {
    const { save, started, finish } = controlledSave();
    const queue = createSaveQueue(save);
    queue.schedule('changed');
    await vi.advanceTimersByTimeAsync(100);
    let flushed = false;
    const flush = queue.flush().then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(started).toEqual(['changed']);
    expect(flushed).toBe(false);
    finish(0);
    await flush;
    await vi.advanceTimersByTimeAsync(1000);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it('a flush with nothing pending waits for the save already running', async () => {
    const { save, finish } = controlledSave();
    const queue = createSaveQueue(save);
    queue.schedule('a');
    await vi.advanceTimersByTimeAsync(250);
    let flushed = false;
    const flush = queue.flush().then(() => (flushed = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(flushed).toBe(false);
    finish(0);
    await flush;
    expect(save).toHaveBeenCalledTimes(1);
  });

  it('a flush with nothing ever scheduled completes without saving', async () => {
    const save = vi.fn(async () => undefined);
    await createSaveQueue(save).flush();
    expect(save).not.toHaveBeenCalled();
  });

  it('never starts a save before the previous one has finished', async () => {
    const { save, started, finish } = controlledSave();
    const queue = createSaveQueue(save);
    queue.schedule('first');
    await vi.advanceTimersByTimeAsync(250);
    queue.schedule('second');
    await vi.advanceTimersByTimeAsync(250);
    expect(started).toEqual(['first']);
    finish(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(started).toEqual(['first', 'second']);
  });

  it('a failed save is reported as "settings not saved", and the flush and later saves go on', async () => {
    const reportFailure = vi.fn();
    const save = vi.fn(async (document: string) => {
      if (document === 'bad') throw new Error('disk full');
    });
    const queue = createSaveQueue(save, { reportFailure });
    queue.schedule('bad');
    await expect(queue.flush()).resolves.toBeUndefined();
    expect(reportFailure).toHaveBeenCalledWith(new Error('disk full'));
    queue.schedule('good');
    await queue.flush();
    expect(save.mock.calls).toEqual([['bad'], ['good']]);
  });

  it('a document whose save failed is tried again by the next flush, unless a newer change replaced it', async () => {
    const failures = new Set(['bad once', 'bad always']);
    const save = vi.fn(async (document: string) => {
      if (!failures.has(document)) return;
      if (document === 'bad once') failures.delete(document);
      throw new Error('disk full');
    });
    const queue = createSaveQueue(save, { reportFailure: () => undefined });
    queue.schedule('bad once');
    await queue.flush();
    await queue.flush();
    await queue.flush();
    queue.schedule('bad always');
    await queue.flush();
    queue.schedule('newer');
    await queue.flush();
    await queue.flush();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(save.mock.calls).toEqual([['bad once'], ['bad once'], ['bad always'], ['newer']]);
  });

  it('a failed save does not start another by itself', async () => {
    const save = vi.fn(() => Promise.reject(new Error('read-only folder')));
    const queue = createSaveQueue(save, { reportFailure: () => undefined });
    queue.schedule('x');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(save).toHaveBeenCalledTimes(1);
  });

  it('tells the outcome of each save, after a failure has been reported', async () => {
    const heard: string[] = [];
    const queue = createSaveQueue(async (document: string) => {
      if (document === 'bad') throw new Error('disk full');
    }, { reportFailure: () => heard.push('reported'), onOutcome: (outcome) => heard.push(outcome) });
    for (const document of ['good', 'bad', 'good']) {
      queue.schedule(document);
      await queue.flush();
    }
    expect(heard).toEqual(['saved', 'reported', 'failed', 'saved']);
  });

  it('logs a failure to the console by default', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const queue = createSaveQueue(() => Promise.reject(new Error('denied')));
    queue.schedule('x');
    await queue.flush();
    expect(consoleError).toHaveBeenCalledWith('settings not saved', new Error('denied'));
    consoleError.mockRestore();
  });

  it('a save that throws at once counts as a failed save', async () => {
    const reportFailure = vi.fn();
    const queue = createSaveQueue<string>(() => {
      throw new Error('not serialisable');
    }, { reportFailure });
    queue.schedule('x');
    await queue.flush();
    expect(reportFailure).toHaveBeenCalledTimes(1);
  });
});

describe('save status', () => {
  const S: SaveOutcome = 'saved';
  const F: SaveOutcome = 'failed';

  test.each<[string, boolean, SaveOutcome[], number, boolean]>([
    ['saves that succeed', true, [S, S], 0, false],
    ['several failures in a row open one run', true, [F, F, F], 1, true],
    ['a failure after a success opens a second run', true, [F, S, F], 2, true],
    ['a success ends the run', true, [F, F, S], 1, false],
    ['a failed save at start is the first run', false, [], 1, true],
    ['failures right after a failed start stay in its run', false, [F, F], 1, true],
    ['a failure after the first success after a failed start opens a second run', false, [S, F], 2, true],
  ])('%s', (_case, savedAtStart, outcomes, failedRuns, failing) => {
    expect(outcomes.reduce(nextSaveStatus, startingSaveStatus(savedAtStart))).toEqual({ failedRuns, failing });
  });

  test.each<[string, boolean, SaveOutcome]>([
    ['a success while none is failing', true, S],
    ['a failure while failing', false, F],
  ])('keeps the same status object on %s, so nothing is drawn again', (_case, savedAtStart, outcome) => {
    const status = startingSaveStatus(savedAtStart);
    expect(nextSaveStatus(status, outcome)).toBe(status);
  });
});
