import { describe, expect, test, vi } from 'vitest';
import { afterNextFrame, slicedWork, slicedWorkAfter } from './slices';

/** Work of `units` steps, one clock tick each, that records in which slice each step ran. */
function countedWork(units: number) {
  let done = 0;
  let time = 0;
  let slice = 0;
  const stepsBySlice: number[] = [];
  const advance = (goOn: () => boolean) => {
    while (done < units) {
      done++;
      time++;
      stepsBySlice[slice] = (stepsBySlice[slice] ?? 0) + 1;
      if (!goOn()) break;
    }
    return done === units ? `done after ${done}` : null;
  };
  const yieldToPage = async () => {
    slice++;
  };
  return { advance, yieldToPage, clock: () => time, stepsBySlice };
}

describe('slicedWork', () => {
  test('runs in slices of the given length, giving the page its turn before each', async () => {
    const work = countedWork(10);
    const sliced = slicedWork(work.advance, work.yieldToPage, work.clock, 4);
    await expect(sliced.run()).resolves.toBe('done after 10');
    expect(work.stepsBySlice).toEqual([undefined, 4, 4, 2]);
  });

  test('runs once however often asked', async () => {
    const work = countedWork(3);
    const sliced = slicedWork(work.advance, work.yieldToPage, work.clock, 1);
    const [first, second] = await Promise.all([sliced.run(), sliced.run()]);
    expect([first, second]).toEqual(['done after 3', 'done after 3']);
    expect(work.stepsBySlice.reduce((sum, n) => sum + (n ?? 0), 0)).toBe(3);
  });

  test('now() finishes what is left at once, and a run in progress ends with the same result', async () => {
    const work = countedWork(100);
    const sliced = slicedWork(work.advance, work.yieldToPage, work.clock, 5);
    const running = sliced.run();
    await Promise.resolve();
    await Promise.resolve();
    expect(sliced.now()).toBe('done after 100');
    await expect(running).resolves.toBe('done after 100');
    expect(sliced.now()).toBe('done after 100');
  });

  test('work finished at once before it runs needs no slice', async () => {
    const yieldToPage = vi.fn(async () => undefined);
    const sliced = slicedWork(() => 'nothing to do', yieldToPage, () => 0, 5);
    expect(sliced.now()).toBe('nothing to do');
    await expect(sliced.run()).resolves.toBe('nothing to do');
    expect(yieldToPage).not.toHaveBeenCalled();
  });
});

describe('afterNextFrame', () => {
  test('goes on after the frame is drawn, without waiting out the wait', async () => {
    let draw: () => void = () => undefined;
    const waited: number[] = [];
    const after = afterNextFrame(
      200,
      (drawn) => (draw = drawn),
      (_, ms) => waited.push(ms),
    );
    draw();
    await expect(after).resolves.toBeUndefined();
    expect(waited).toEqual([200]);
  });

  test('goes on after the wait when no frame comes, as in a hidden window', async () => {
    vi.useFakeTimers();
    try {
      let settled = false;
      const after = afterNextFrame(200, () => undefined).then(() => (settled = true));
      await vi.advanceTimersByTimeAsync(199);
      expect(settled).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      await after;
      expect(settled).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('slicedWorkAfter', () => {
  /** An input that arrives when `give` is called, and counts how often it was read. */
  function lateInput() {
    let give: (value: number) => void = () => undefined;
    let reads = 0;
    const arrived = new Promise<number>((done) => (give = done));
    return { read: () => ((reads += 1), arrived), give: (value: number) => give(value), reads: () => reads };
  }

  test('reads nothing before it is asked for, then once, and works in slices once run', async () => {
    const input = lateInput();
    const work = countedWork(10);
    const later = slicedWorkAfter(input.read, () => slicedWork(work.advance, work.yieldToPage, work.clock, 4));
    expect(input.reads()).toBe(0);
    const [first, second] = [later.run(), later.run()];
    input.give(1);
    await expect(Promise.all([first, second])).resolves.toEqual(['done after 10', 'done after 10']);
    expect(input.reads()).toBe(1);
    expect(work.stepsBySlice).toEqual([undefined, 4, 4, 2]);
  });

  test('asked for at once before its input, gives nothing, then finishes in one go when the input comes, without a slice', async () => {
    const input = lateInput();
    const work = countedWork(10);
    const later = slicedWorkAfter(input.read, () => slicedWork(work.advance, work.yieldToPage, work.clock, 4));
    expect(later.now()).toBeNull();
    expect(later.now()).toBeNull();
    expect(input.reads()).toBe(1);
    input.give(1);
    await expect(later.run()).resolves.toBe('done after 10');
    // Every step in the one go the input's arrival made: the page was never given a turn.
    expect(work.stepsBySlice).toEqual([10]);
  });

  test('a failed read fails the run, and leaves nothing unhandled for an early ask', async () => {
    const later = slicedWorkAfter(() => Promise.reject(new Error('store unreadable')), () => slicedWork(() => 'never'));
    expect(later.now()).toBeNull();
    await expect(later.run()).rejects.toThrow('store unreadable');
  });
});
