// @vitest-environment jsdom
import { createEffect, createRoot, createSignal } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { messagesFor } from '../../settings/messages';
import { LanguageProvider } from '../../settings/i18n';
import { NoticeLayer, NoticeQueue, useNotices, type NoticeRequest } from './Notices';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

const confirmation = (text: string): NoticeRequest => ({ uniqueId: 'pnj', body: () => text, timeoutMs: 1800 });
const updateNotice: NoticeRequest = { uniqueId: 'update', body: () => 'Version 3.0.0 prête', timeoutMs: null };
const ids = (queue: NoticeQueue) => queue.shown().map((notice) => notice.uniqueId);
const texts = (queue: NoticeQueue) => queue.shown().map((notice) => notice.body(messagesFor('fr')));

describe('NoticeQueue', () => {
  test('a second confirmation replaces the first and lasts a full 1800 ms from its own start', () => {
    const queue = new NoticeQueue();
    queue.show(confirmation('/travel 1,1'));
    vi.advanceTimersByTime(1000);
    queue.show(confirmation('/travel 2,2'));
    expect(texts(queue)).toEqual(['/travel 2,2']);
    vi.advanceTimersByTime(1799);
    expect(ids(queue)).toEqual(['pnj']);
    vi.advanceTimersByTime(1);
    expect(ids(queue)).toEqual([]);
  });

  test('the update notice stays, beside a confirmation that never replaces it, newest first', () => {
    const queue = new NoticeQueue();
    queue.show(updateNotice);
    queue.show(confirmation('Nom copié'));
    expect(ids(queue)).toEqual(['pnj', 'update']);
    vi.advanceTimersByTime(60_000);
    expect(ids(queue)).toEqual(['update']);
  });

  test('paused notices wait; on resume they get what remained', () => {
    const queue = new NoticeQueue();
    queue.show(confirmation('a'));
    vi.advanceTimersByTime(300);
    queue.setPaused('hover', true);
    vi.advanceTimersByTime(10_000);
    expect(ids(queue)).toEqual(['pnj']);
    queue.setPaused('hover', false);
    vi.advanceTimersByTime(1499);
    expect(ids(queue)).toEqual(['pnj']);
    vi.advanceTimersByTime(1);
    expect(ids(queue)).toEqual([]);
  });

  test('every pause reason must end before the timer runs again', () => {
    const queue = new NoticeQueue();
    queue.setPaused('window', true);
    queue.show(confirmation('a'));
    queue.setPaused('focus', true);
    queue.setPaused('window', false);
    vi.advanceTimersByTime(5000);
    expect(ids(queue)).toEqual(['pnj']);
    queue.setPaused('focus', false);
    vi.advanceTimersByTime(1800);
    expect(ids(queue)).toEqual([]);
  });

  test('a dismissed notice does not leave a timer that closes its successor', () => {
    const queue = new NoticeQueue();
    queue.show(confirmation('a'));
    vi.advanceTimersByTime(1000);
    queue.dismiss('pnj');
    queue.show(confirmation('b'));
    vi.advanceTimersByTime(1000);
    expect(texts(queue)).toEqual(['b']);
  });

  test('an effect that raises a notice runs once for it, not again for the list it changed', () => {
    const queue = new NoticeQueue();
    const [version, setVersion] = createSignal('3.0.0');
    let runs = 0;
    const dispose = createRoot((dispose) => {
      createEffect(() => {
        runs += 1;
        const shown = version();
        queue.show({ uniqueId: 'update', body: () => shown, timeoutMs: null });
      });
      return dispose;
    });
    expect(runs).toBe(1);
    setVersion('3.0.1');
    expect(runs).toBe(2);
    expect(texts(queue)).toEqual(['3.0.1']);
    dispose();
  });
});

describe('the notice layer', () => {
  let unmount: () => void = () => undefined;

  function mount(): NoticeQueue {
    let queue: NoticeQueue | undefined;
    function Capture() {
      queue = useNotices();
      return null;
    }
    unmount = render(
      () => (
        <LanguageProvider lang="fr">
          <NoticeLayer>
            <Capture />
          </NoticeLayer>
        </LanguageProvider>
      ),
      document.body,
    );
    // The test's window has no focus until it is given one: notices wait while it is in the background.
    window.dispatchEvent(new Event('focus'));
    return queue!;
  }

  test('a layer that goes leaves no timer running behind it', () => {
    const queue = mount();
    queue.show(confirmation('a'));
    queue.show({ ...confirmation('b'), uniqueId: 'other' });
    expect(vi.getTimerCount()).toBe(2);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  test('notices wait while the window is in the background', () => {
    const queue = mount();
    window.dispatchEvent(new Event('blur'));
    queue.show(confirmation('a'));
    vi.advanceTimersByTime(5000);
    expect(ids(queue)).toEqual(['pnj']);
    window.dispatchEvent(new Event('focus'));
    vi.advanceTimersByTime(1800);
    expect(ids(queue)).toEqual([]);
  });

  test('draws its region only while notices are shown, named by their count, and the close button dismisses', () => {
    const queue = mount();
    expect(document.querySelector('.notices')).toBeNull();
    queue.show(updateNotice);
    queue.show(confirmation('/travel 1,1'));
    const region = document.querySelector('.notices')!;
    expect(region.getAttribute('role')).toBe('region');
    expect(region.getAttribute('aria-label')).toBe('2 notifications.');
    const notices = [...document.querySelectorAll('.notice')];
    expect(notices.map((notice) => notice.getAttribute('data-notice'))).toEqual(['pnj', 'update']);
    const title = notices[0].getAttribute('aria-labelledby')!;
    expect(document.getElementById(title)?.textContent).toBe('/travel 1,1');
    (notices[1].querySelector('.notice__close') as HTMLButtonElement).click();
    expect(ids(queue)).toEqual(['pnj']);
    expect(region.getAttribute('aria-label')).toBe('1 notification.');
    vi.advanceTimersByTime(1800);
    expect(document.querySelector('.notices')).toBeNull();
  });

  test('a region gone with the pointer on it leaves no pause behind', () => {
    const queue = mount();
    queue.show(confirmation('a'));
    document.querySelector('.notices')!.dispatchEvent(new Event('pointerenter'));
    vi.advanceTimersByTime(5000);
    expect(ids(queue)).toEqual(['pnj']);
    queue.dismiss('pnj');
    queue.show(confirmation('b'));
    vi.advanceTimersByTime(1800);
    expect(ids(queue)).toEqual([]);
  });
});
