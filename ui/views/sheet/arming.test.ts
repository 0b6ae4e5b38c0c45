import { createRoot } from 'solid-js';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ARM_WINDOW_MS } from '../sheet/confirmDelete';
import { createArming } from './arming';

let dispose: () => void;
let runs: number;
let arming: ReturnType<typeof createArming>;

beforeEach(() => {
  vi.useFakeTimers();
  runs = 0;
  createRoot((done) => {
    dispose = done;
    arming = createArming(() => runs++);
  });
});
afterEach(() => {
  dispose();
  vi.useRealTimers();
});

describe('a destructive button’s two presses', () => {
  test.each([
    ['a second press inside the window runs the action once and disarms', [0, ARM_WINDOW_MS - 1], 1, false],
    ['a second press after the window arms again instead', [0, ARM_WINDOW_MS], 0, true],
    ['a third press after a run arms again', [0, 100, 200], 1, true],
  ])('%s', (_case, pressesAt, expectedRuns, armedAfter) => {
    let now = 0;
    for (const at of pressesAt) {
      vi.advanceTimersByTime(at - now);
      now = at;
      arming.press();
    }
    expect(runs).toBe(expectedRuns);
    expect(arming.armed()).toBe(armedAfter);
  });

  test('disarms by itself when the window has passed, counted from the arming press', () => {
    arming.press();
    vi.advanceTimersByTime(ARM_WINDOW_MS - 1);
    expect(arming.armed()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(arming.armed()).toBe(false);
    expect(runs).toBe(0);
  });

  test('a timer left from an earlier arming does not cut a later one short', () => {
    arming.press();
    vi.advanceTimersByTime(100);
    arming.press();
    vi.advanceTimersByTime(100);
    arming.press();
    vi.advanceTimersByTime(ARM_WINDOW_MS - 1);
    expect(arming.armed()).toBe(true);
    expect(runs).toBe(1);
  });
});
