// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { RELEASE_CLICK_WAIT_MS, swallowReleaseClick } from './releaseClick';

/** Clicks on a button of the page, and which of them reached it. */
function clickTarget() {
  const button = document.createElement('button');
  document.body.append(button);
  const reached: number[] = [];
  let count = 0;
  button.addEventListener('click', () => reached.push(count));
  return {
    reached,
    click() {
      count++;
      button.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    },
    fire(type: string) {
      button.dispatchEvent(new Event(type, { bubbles: true }));
    },
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('swallowReleaseClick', () => {
  test.each([
    ['in the same task', 0],
    ['a few tasks later, on a busy page', 50],
  ])('swallows the click of the release now dispatched, %s, and the kit’s own click after it, up to the next press', (_, lagMs) => {
    const target = clickTarget();
    swallowReleaseClick(window, true);
    vi.advanceTimersByTime(lagMs);
    target.click();
    // The component kit clicks the pressed element itself when it saw no click reach the page.
    vi.advanceTimersByTime(80);
    target.click();
    target.fire('pointerdown');
    target.click();
    expect(target.reached).toEqual([3]);
  });

  test('with the pointer still down, waits for its release and swallows the click after it', () => {
    const target = clickTarget();
    swallowReleaseClick(window, false);
    vi.advanceTimersByTime(5_000);
    target.fire('pointerup');
    target.click();
    target.fire('keydown');
    target.click();
    expect(target.reached).toEqual([2]);
  });

  test.each<[string, (target: ReturnType<typeof clickTarget>) => void]>([
    ['a new press comes', (target) => target.fire('pointerdown')],
    ['a key comes', (target) => target.fire('keydown')],
    ['the wait is over', () => vi.advanceTimersByTime(RELEASE_CLICK_WAIT_MS)],
  ])('a release without its click leaves nothing behind once %s', (_, end) => {
    const target = clickTarget();
    swallowReleaseClick(window, true);
    end(target);
    target.click();
    expect(target.reached).toEqual([1]);
  });

  test('a cancelled pointer ends the watch before any release', () => {
    const target = clickTarget();
    swallowReleaseClick(window, false);
    target.fire('pointercancel');
    target.fire('pointerup');
    target.click();
    expect(target.reached).toEqual([1]);
  });
});
