import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSaveQueue } from './saveQueue';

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
