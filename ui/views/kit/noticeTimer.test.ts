import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { MIN_RESUME_MS, PausableTimer } from './noticeTimer';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('PausableTimer', () => {
  test('resumes with at least one second even when less remained', () => {
    const expired = vi.fn();
    const timer = new PausableTimer(expired, 1800);
    timer.start();
    vi.advanceTimersByTime(1700);
    timer.pause();
    timer.start();
    vi.advanceTimersByTime(MIN_RESUME_MS - 1);
    expect(expired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(expired).toHaveBeenCalledOnce();
  });

  test('a cancelled timer never fires and cannot be restarted', () => {
    const expired = vi.fn();
    const timer = new PausableTimer(expired, 100);
    timer.start();
    timer.cancel();
    timer.start();
    vi.advanceTimersByTime(1000);
    expect(expired).not.toHaveBeenCalled();
  });
});
