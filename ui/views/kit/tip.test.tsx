// @vitest-environment jsdom
import { render } from 'solid-js/web';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { TipLayer, useTips, type Tips } from './Tip';

let dispose: (() => void) | undefined;
let tips: Tips;

/** Two buttons with tooltips and a tile that opens its own, inside one tip layer. */
function mount() {
  function Buttons() {
    tips = useTips();
    return (
      <>
        <button id="a" ref={(button) => tips.trigger(button, () => 'Réduire')}>
          <svg id="a-icon" />
        </button>
        <button id="b" ref={(button) => tips.trigger(button, () => 'Fermer')} />
        <div id="tile" />
        <p id="outside" />
      </>
    );
  }
  dispose = render(() => <TipLayer><Buttons /></TipLayer>, document.body);
}

const element = (id: string) => document.getElementById(id)!;
const tipText = () => document.querySelector('.tip')?.textContent ?? null;
const over = (id: string, at = { clientX: 0, clientY: 0 }) => element(id).dispatchEvent(new MouseEvent('pointerover', { bubbles: true, ...at }));
const move = (id: string, at: { clientX: number; clientY: number }) => element(id).dispatchEvent(new MouseEvent('pointermove', { bubbles: true, ...at }));
const key = (name: string) => document.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true }));
const out = (id: string, to: string) =>
  element(id).dispatchEvent(new MouseEvent('pointerout', { bubbles: true, relatedTarget: element(to) }));

beforeEach(() => {
  vi.useFakeTimers();
  mount();
});
afterEach(() => {
  dispose?.();
  vi.useRealTimers();
});

describe('button tooltips', () => {
  test('open after the delay over the button or its icon, and describe it while shown', () => {
    over('a-icon');
    vi.advanceTimersByTime(599);
    expect(tipText()).toBeNull();
    vi.advanceTimersByTime(1);
    expect(tipText()).toBe('Réduire');
    const tip = document.querySelector('.tip')!;
    expect(tip.getAttribute('role')).toBe('tooltip');
    expect(tip.getAttribute('aria-hidden')).toBe('true');
    expect(element('a').getAttribute('aria-describedby')).toBe(tip.id);
  });

  test('a pointer gone before the delay opens nothing; moving within the button keeps the wait', () => {
    over('a');
    out('a', 'a-icon');
    vi.advanceTimersByTime(600);
    expect(tipText()).toBe('Réduire');
    out('a', 'outside');
    expect(tipText()).toBeNull();
    vi.advanceTimersByTime(1000);
    over('b');
    out('b', 'outside');
    vi.advanceTimersByTime(1000);
    expect(tipText()).toBeNull();
  });

  test.each([
    ['a press anywhere', () => element('outside').dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }))],
    ['the window losing the keyboard', () => window.dispatchEvent(new Event('blur'))],
    ['Escape', () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))],
  ])('%s closes the tooltip and the button is described no more', (_, close) => {
    over('a');
    vi.advanceTimersByTime(600);
    close();
    expect(tipText()).toBeNull();
    expect(element('a').hasAttribute('aria-describedby')).toBe(false);
  });

  test('after a key press, a button that comes under a still pointer opens nothing until the pointer moves', () => {
    over('outside', { clientX: 40, clientY: 60 });
    key('Escape');
    // The element under the pointer changed, the pointer did not.
    over('a', { clientX: 40, clientY: 60 });
    move('a', { clientX: 40, clientY: 60 });
    vi.advanceTimersByTime(1000);
    expect(tipText()).toBeNull();
    move('a', { clientX: 41, clientY: 60 });
    vi.advanceTimersByTime(600);
    expect(tipText()).toBe('Réduire');
  });

  test('a modifier key alone, or a pointer moved onto the button after a key, still opens it', () => {
    over('outside', { clientX: 40, clientY: 60 });
    key('Shift');
    over('a', { clientX: 40, clientY: 60 });
    vi.advanceTimersByTime(600);
    expect(tipText()).toBe('Réduire');
    out('a', 'outside');
    key('a');
    vi.advanceTimersByTime(1000);
    over('b', { clientX: 90, clientY: 60 });
    vi.advanceTimersByTime(600);
    expect(tipText()).toBe('Fermer');
  });

  test('along a row of buttons the next tooltip opens at once, and after a pause with the delay again', () => {
    over('a');
    vi.advanceTimersByTime(600);
    out('a', 'b');
    over('b');
    expect(tipText()).toBe('Fermer');
    out('b', 'outside');
    vi.advanceTimersByTime(1000);
    over('a');
    expect(tipText()).toBeNull();
    vi.advanceTimersByTime(600);
    expect(tipText()).toBe('Réduire');
  });
});

describe('tile tooltips', () => {
  test('open after the delay without describing the tile, and close when the tile is left', () => {
    tips.hover(element('tile'), 'Forgeron Tullio, Cité d’Astrub');
    vi.advanceTimersByTime(600);
    expect(tipText()).toBe('Forgeron Tullio, Cité d’Astrub');
    expect(element('tile').hasAttribute('aria-describedby')).toBe(false);
    tips.leave(element('b'));
    expect(tipText()).not.toBeNull();
    tips.leave(element('tile'));
    expect(tipText()).toBeNull();
  });
});
