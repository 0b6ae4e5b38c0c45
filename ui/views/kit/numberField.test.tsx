// @vitest-environment jsdom
import { createSignal } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, describe, expect, test } from 'vitest';
import { commitAntiLag } from '../sheet/sheetModel';
import { NumberField } from './NumberField';

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  document.body.textContent = '';
});

/** A field whose owner keeps whole numbers from 1 to 5, starting at `start`. */
function mount(start: number) {
  const [value, setValue] = createSignal(start);
  dispose = render(
    () => <NumberField label="Anti lag" lang="fr" min={1} max={5} value={value()} onCommit={(entry) => setValue((current) => commitAntiLag(entry, current))} />,
    document.body,
  );
  const input = document.querySelector('input')!;
  const steps = [...document.querySelectorAll('button')];
  return { value, input, decrease: steps[0]!, increase: steps[1]! };
}

function type(input: HTMLInputElement, text: string, ending: 'Enter' | 'blur') {
  input.focus();
  input.value = text;
  if (ending === 'Enter') input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  else input.blur();
}

describe('a whole-number field', () => {
  test.each([
    ['an entry past the top, where the value already is, shows the top again', 5, '9', 'Enter', 5],
    ['an entry below the bottom is raised to it', 3, '0', 'blur', 1],
    ['an empty entry keeps the value', 4, '', 'Enter', 4],
    ['letters keep the value', 4, 'abc', 'blur', 4],
    ['a fraction is rounded', 2, '3,6', 'Enter', 4],
  ] as const)('%s', (_case, start, text, ending, expected) => {
    const field = mount(start);
    type(field.input, text, ending);
    expect(field.value()).toBe(expected);
    expect(field.input.value).toBe(String(expected));
  });

  test('the step buttons stop at the ends and are named around the field', () => {
    const field = mount(4);
    expect(field.decrease.getAttribute('aria-label')).toBe('Diminuer Anti lag');
    field.increase.click();
    expect(field.value()).toBe(5);
    expect(field.increase.disabled).toBe(true);
    expect(field.input.value).toBe('5');
  });
});
