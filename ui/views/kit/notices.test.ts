import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { messagesFor } from '../../settings/messages';
import { NoticeQueue } from './noticeQueue';
import { MIN_RESUME_MS, PausableTimer } from './noticeTimer';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const confirmation = (text: string) => ({ uniqueId: 'pnj', body: () => text, timeoutMs: 1800 });
const updateNotice = { uniqueId: 'update', body: () => 'Version 3.0.0 prête', timeoutMs: null };
const shownTexts = (queue: NoticeQueue) => queue.kit.visibleToasts.map((t) => t.content.body(messagesFor('fr')));

describe('NoticeQueue', () => {
  test('a second confirmation replaces the first and lasts a full 1800 ms from its own start', () => {
    const queue = new NoticeQueue();
    queue.show(confirmation('/travel 1,1'));
    vi.advanceTimersByTime(1000);
    queue.show(confirmation('/travel 2,2'));
    expect(shownTexts(queue)).toEqual(['/travel 2,2']);
    vi.advanceTimersByTime(1799);
    expect(queue.visibleIds()).toEqual(['pnj']);
    vi.advanceTimersByTime(1);
    expect(queue.visibleIds()).toEqual([]);
  });

  test('the update notice stays, beside a confirmation that never replaces it', () => {
    const queue = new NoticeQueue();
    queue.show(updateNotice);
    queue.show(confirmation('Nom copié'));
    expect(queue.visibleIds().sort()).toEqual(['pnj', 'update']);
    vi.advanceTimersByTime(60_000);
    expect(queue.visibleIds()).toEqual(['update']);
  });

  test('paused notices wait; on resume they get what remained', () => {
    const queue = new NoticeQueue();
    queue.show(confirmation('a'));
    vi.advanceTimersByTime(300);
    queue.setPaused('hover', true);
    vi.advanceTimersByTime(10_000);
    expect(queue.visibleIds()).toEqual(['pnj']);
    queue.setPaused('hover', false);
    vi.advanceTimersByTime(1499);
    expect(queue.visibleIds()).toEqual(['pnj']);
    vi.advanceTimersByTime(1);
    expect(queue.visibleIds()).toEqual([]);
  });

  test('every pause reason must end before the timer runs again', () => {
    const queue = new NoticeQueue();
    queue.setPaused('window', true);
    queue.show(confirmation('a'));
    queue.setPaused('focus', true);
    queue.setPaused('window', false);
    vi.advanceTimersByTime(5000);
    expect(queue.visibleIds()).toEqual(['pnj']);
    queue.setPaused('focus', false);
    vi.advanceTimersByTime(1800);
    expect(queue.visibleIds()).toEqual([]);
  });

  test('a dismissed notice does not leave a timer that closes its successor', () => {
    const queue = new NoticeQueue();
    queue.show(confirmation('a'));
    const first = queue.kit.visibleToasts[0].key;
    vi.advanceTimersByTime(1000);
    queue.kit.close(first);
    queue.show(confirmation('b'));
    vi.advanceTimersByTime(1000);
    expect(shownTexts(queue)).toEqual(['b']);
  });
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
