// @vitest-environment jsdom
import { createSignal } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, describe, expect, test } from 'vitest';
import { TextField } from './TextField';

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  document.body.textContent = '';
});

/** A field whose owner keeps at most four characters. */
function mount() {
  const [value, setValue] = createSignal('');
  const [error, setError] = createSignal<string | null>(null);
  const before = document.createElement('button');
  document.body.append(before);
  dispose = render(
    () => <TextField class="field" label="Nom" value={value()} onInput={(text) => setValue(text.slice(0, 4))} error={error()} />,
    document.body,
  );
  return { value, setError, input: document.querySelector('input')!, before };
}

const ring = (input: HTMLInputElement) => input.hasAttribute('data-focus-visible');

describe('a text field', () => {
  test('is named by its label and shows the owner’s text, not the one typed, even when the owner’s is unchanged', () => {
    const { input, value } = mount();
    expect(document.getElementById(input.getAttribute('aria-labelledby')!)?.textContent).toBe('Nom');
    for (const typed of ['Atelier', 'Atelx']) {
      input.value = typed;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      expect(value()).toBe('Atel');
      expect(input.value).toBe('Atel');
    }
  });

  test('an error marks it invalid and describes it until it goes', () => {
    const { input, setError } = mount();
    setError('Écris des coordonnées');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(input.closest('.field')?.hasAttribute('data-invalid')).toBe(true);
    expect(document.getElementById(input.getAttribute('aria-describedby')!)?.textContent).toBe('Écris des coordonnées');
    setError(null);
    expect(input.hasAttribute('aria-invalid')).toBe(false);
    expect(document.querySelector('.field__error')).toBeNull();
  });

  test.each([
    ['reached by Tab shows the ring', (input: HTMLInputElement) => {
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true }));
      input.focus();
    }, true],
    ['clicked shows none', (input: HTMLInputElement) => {
      input.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
      input.focus();
    }, false],
    ['reached by Tab, then clicked, loses it', (input: HTMLInputElement) => {
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true }));
      input.focus();
      input.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    }, false],
    ['clicked after a bare Shift shows none', (input: HTMLInputElement) => {
      document.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Shift', bubbles: true }));
      input.focus();
    }, false],
  ])('focused: %s', (_case, reach, expected) => {
    const { input, before } = mount();
    before.focus();
    reach(input);
    expect(ring(input)).toBe(expected);
    input.blur();
    expect(ring(input)).toBe(false);
  });
});
