// @vitest-environment jsdom
import { createSignal } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { LanguageProvider } from '../../settings/i18n';
import { ColorPicker } from './ColorPicker';

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  document.body.textContent = '';
});

/** A picker whose owner keeps every colour it is told, starting at `start`. */
function mount(start = '#efb504') {
  const seen: string[] = [];
  const [color, setColor] = createSignal(start);
  dispose = render(
    () => (
      <LanguageProvider lang="fr">
        <ColorPicker
          color={color()}
          onChange={(next) => {
            seen.push(next);
            setColor(next);
          }}
        />
      </LanguageProvider>
    ),
    document.body,
  );
  return {
    seen,
    area: document.querySelector<HTMLElement>('[role="slider"][aria-label="Saturation et luminosité"]')!,
    code: document.querySelector<HTMLInputElement>('input[aria-label="Code couleur"]')!,
  };
}

const swatch = (name: string) => document.querySelector<HTMLButtonElement>(`.color-swatch[aria-label="${name}"]`)!;
const errorShown = () => [...document.querySelectorAll('.field__error')].some((node) => node.textContent === 'Écris un code comme #efb504');

function type(input: HTMLInputElement, text: string) {
  input.value = text;
  input.dispatchEvent(new Event('input', { bubbles: true }));
}
function press(element: HTMLElement, key: string, shiftKey = false): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true });
  element.dispatchEvent(event);
  return event;
}

describe('colour picker', () => {
  test('#abc changes nothing until Enter, which sets #aabbcc', () => {
    const { seen, code } = mount();
    type(code, '#abc');
    expect(seen).toEqual([]);
    press(code, 'Enter');
    expect(seen).toEqual(['#aabbcc']);
    expect(code.value).toBe('#aabbcc');
    expect(swatch('Ambre').getAttribute('aria-pressed')).toBe('false');
  });

  test.each([
    ['#12345g', true],
    ['#12345', false],
  ])('%s reports nothing; the error shows: %s', (text, error) => {
    const { seen, code } = mount();
    type(code, text);
    expect(seen).toEqual([]);
    expect(errorShown()).toBe(error);
    expect(code.getAttribute('aria-invalid') === 'true').toBe(error);
  });

  test('a six-digit code is taken as typed, and its swatch shows pressed', () => {
    const { seen, code } = mount();
    type(code, '#DB0000');
    expect(seen).toEqual(['#db0000']);
    expect(swatch('Rouge').className).toContain('is-on');
    expect(swatch('Rouge').getAttribute('aria-pressed')).toBe('true');
  });

  test('a colour from outside clears the code error and shows its own code', () => {
    const { code } = mount();
    type(code, '#12345g');
    expect(errorShown()).toBe(true);
    swatch('Bleu').click();
    expect(errorShown()).toBe(false);
    expect(code.value).toBe('#007fdb');
  });

  test('Shift+Right raises the saturation by tenths up to 1, and the keys do nothing else', () => {
    const { area } = mount('#808080');
    for (let presses = 0; presses < 12; presses += 1) expect(press(area, 'ArrowRight', true).defaultPrevented).toBe(true);
    expect(area.getAttribute('aria-valuetext')).toBe('Saturation 100 %, luminosité 50 %');
    expect(press(area, 'a').defaultPrevented).toBe(false);
  });

  test('a press on the area captures the pointer and picks saturation and brightness there', () => {
    const { seen, area } = mount('#000000');
    area.getBoundingClientRect = () => ({ left: 10, top: 20, width: 100, height: 64, right: 110, bottom: 84, x: 10, y: 20, toJSON: () => ({}) });
    const capture = vi.fn();
    area.setPointerCapture = capture;
    area.hasPointerCapture = () => true;
    area.dispatchEvent(new PointerEvent('pointerdown', { pointerId: 3, clientX: 110, clientY: 20, bubbles: true }));
    expect(capture).toHaveBeenCalledWith(3);
    // Hue 0 (red) at full saturation and brightness.
    expect(seen.at(-1)).toBe('#ff0000');
    area.dispatchEvent(new PointerEvent('pointermove', { pointerId: 3, clientX: 500, clientY: 500, bubbles: true }));
    expect(seen.at(-1)).toBe('#000000');
  });

  test('a press on the hue track moves the hue there, follows the pointer until released, and focuses the hue input', () => {
    const { seen } = mount('#ff0000');
    const track = document.querySelector<HTMLElement>('.color-picker__hue-track')!;
    const input = track.querySelector<HTMLInputElement>('input[type="range"]')!;
    track.getBoundingClientRect = () => ({ left: 10, top: 0, width: 359, height: 8, right: 369, bottom: 8, x: 10, y: 0, toJSON: () => ({}) });
    track.dispatchEvent(new PointerEvent('pointerdown', { button: 0, clientX: 130, bubbles: true }));
    expect(document.activeElement).toBe(input);
    expect(seen.at(-1)).toBe('#00ff00');
    window.dispatchEvent(new PointerEvent('pointermove', { clientX: 250 }));
    expect(seen.at(-1)).toBe('#0000ff');
    // Past the track's start the hue stops at its start.
    window.dispatchEvent(new PointerEvent('pointermove', { clientX: -500 }));
    expect(seen.at(-1)).toBe('#ff0000');
    window.dispatchEvent(new PointerEvent('pointerup', {}));
    const told = seen.length;
    window.dispatchEvent(new PointerEvent('pointermove', { clientX: 130 }));
    expect(seen).toHaveLength(told);
    // A secondary press moves nothing.
    track.dispatchEvent(new PointerEvent('pointerdown', { button: 2, clientX: 210, bubbles: true }));
    expect(seen).toHaveLength(told);
  });

  test('a swatch reports its colour', () => {
    const { seen } = mount();
    swatch('Bleu').click();
    expect(seen).toEqual(['#007fdb']);
  });
});
