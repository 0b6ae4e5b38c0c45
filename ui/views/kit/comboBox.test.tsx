// @vitest-environment jsdom
import { createSignal } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { ComboBox, type ComboOption, type ComboSection } from './ComboBox';

const SECTIONS: ComboSection<ComboOption>[] = [
  { title: null, options: [{ key: 'auto', label: 'Automatique' }, { key: '1,1', label: 'Château' }] },
  { title: 'Autre carte', options: [{ key: '9,9', label: 'Mélusine' }, { key: '8,8', label: 'Port' }] },
];
const CLASSES = { popover: 'pop', list: 'list', section: 'sec', title: 'title', option: 'opt' };

// jsdom draws nothing, so it has no scrolling to do.
Element.prototype.scrollIntoView = () => undefined;

let dispose: (() => void) | undefined;
let escapesBeyond = 0;
let entersBeyond = 0;
const countBeyond = (event: KeyboardEvent) => {
  if (event.defaultPrevented) return;
  if (event.key === 'Escape') escapesBeyond += 1;
  if (event.key === 'Enter') entersBeyond += 1;
};
afterEach(() => {
  dispose?.();
  document.body.textContent = '';
  document.removeEventListener('keydown', countBeyond);
});

function mount(options: { disabled?: boolean; start?: string | null } = {}) {
  const [selected, setSelected] = createSignal<string | null>(options.start === undefined ? 'auto' : options.start);
  const onSelect = vi.fn((key: string) => setSelected(key));
  const dialog = document.createElement('div');
  dialog.setAttribute('role', 'dialog');
  document.body.append(dialog);
  dispose = render(
    () => (
      <ComboBox
        class="field"
        classes={CLASSES}
        label="Zaap"
        lang="fr"
        placeholder="Chercher"
        sections={SECTIONS}
        selectedKey={selected()}
        disabled={options.disabled ?? false}
        description={options.disabled ? 'Coordonnées d’abord' : undefined}
        onSelect={onSelect}
        buttonIcon={<span />}
        renderOption={(option) => <span>{option.label}</span>}
      />
    ),
    dialog,
  );
  escapesBeyond = 0;
  entersBeyond = 0;
  document.addEventListener('keydown', countBeyond);
  return { input: dialog.querySelector('input')!, button: dialog.querySelector('button')!, onSelect, setSelected, dialog };
}

const list = () => document.querySelector<HTMLElement>('[role="listbox"]');
const shown = () => [...document.querySelectorAll('[role="option"]')].map((option) => option.textContent);
const active = (input: HTMLInputElement) => document.getElementById(input.getAttribute('aria-activedescendant') ?? '')?.textContent ?? null;
const press = (input: HTMLInputElement, key: string) => {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
  input.dispatchEvent(event);
  return event;
};
function type(input: HTMLInputElement, text: string) {
  input.value = text;
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

describe('a combo box', () => {
  test('taking the focus opens every option, in sections named by their titles, inside the dialog, with the chosen one marked and the list reachable', () => {
    const { input, dialog } = mount();
    expect(input.value).toBe('Automatique');
    expect(list()).toBeNull();
    input.focus();
    expect(dialog.contains(list())).toBe(true);
    expect(input.getAttribute('aria-expanded')).toBe('true');
    expect(input.getAttribute('aria-controls')).toBe(list()!.id);
    expect(document.getElementById(list()!.getAttribute('aria-labelledby')!)?.textContent).toBe('Zaap');
    expect(shown()).toEqual(['Automatique', 'Château', 'Mélusine', 'Port']);
    const titled = document.querySelectorAll('[role="group"]')[1]!;
    expect(document.getElementById(titled.getAttribute('aria-labelledby')!)?.textContent).toBe('Autre carte');
    // A title read as its own element would be a page banner inside the list box.
    expect(list()!.querySelectorAll('header:not([role="presentation"])')).toHaveLength(0);
    // A scrolling region must be reachable by assistive technology.
    expect(list()!.getAttribute('tabindex')).toBe('-1');
    expect([...document.querySelectorAll('[aria-selected="true"]')].map((option) => option.textContent)).toEqual(['Automatique']);
  });

  test.each([
    ['accents and case aside', 'melu', ['Mélusine']],
    ['anywhere in the label', 'or', ['Port']],
    ['nothing matching hides the list', 'xyz', []],
  ])('typing filters the options, %s', (_case, text, expected) => {
    const { input } = mount();
    input.focus();
    type(input, text);
    expect(shown()).toEqual(expected);
    expect(input.getAttribute('aria-expanded')).toBe(String(expected.length > 0));
  });

  test('the arrows move the active option and stop at the ends; Enter chooses it, closes the list and stays in the form', () => {
    const { input, onSelect } = mount();
    input.focus();
    press(input, 'Escape');
    expect(press(input, 'ArrowUp').defaultPrevented).toBe(true);
    expect(active(input)).toBe('Port');
    press(input, 'ArrowDown');
    expect(active(input)).toBe('Port');
    press(input, 'ArrowUp');
    press(input, 'ArrowUp');
    press(input, 'ArrowUp');
    press(input, 'ArrowUp');
    expect(active(input)).toBe('Automatique');
    press(input, 'ArrowDown');
    expect(document.querySelector('[data-focused]')?.textContent).toBe('Château');
    press(input, 'Enter');
    expect(entersBeyond).toBe(0);
    expect(onSelect.mock.calls).toEqual([['1,1']]);
    expect(list()).toBeNull();
    expect(input.value).toBe('Château');
    expect(input.hasAttribute('aria-activedescendant')).toBe(false);
  });

  test('Enter on a closed list, and on the option already chosen, reaches the form and changes nothing', () => {
    const { input, onSelect } = mount();
    input.focus();
    press(input, 'ArrowDown');
    press(input, 'Enter');
    expect(onSelect).not.toHaveBeenCalled();
    expect(entersBeyond).toBe(0);
    press(input, 'Enter');
    expect(entersBeyond).toBe(1);
  });

  test('Escape first closes the list and takes back what was typed; then it goes on to what holds the field', () => {
    const { input, onSelect } = mount();
    input.focus();
    type(input, 'Mél');
    press(input, 'Escape');
    expect(list()).toBeNull();
    expect(input.value).toBe('Automatique');
    expect(escapesBeyond).toBe(0);
    press(input, 'Escape');
    expect(escapesBeyond).toBe(1);
    expect(onSelect).not.toHaveBeenCalled();
  });

  test('leaving the field closes the list and shows the chosen label again', () => {
    const { input } = mount();
    input.focus();
    type(input, 'Po');
    input.blur();
    expect(list()).toBeNull();
    expect(input.value).toBe('Automatique');
  });

  test('a click on an option chooses it, a press on the list keeps the focus in the field', () => {
    const { input, onSelect } = mount();
    input.focus();
    const port = [...document.querySelectorAll<HTMLElement>('[role="option"]')].find((option) => option.textContent === 'Port')!;
    const pointerDown = new PointerEvent('pointerdown', { bubbles: true, cancelable: true });
    port.dispatchEvent(pointerDown);
    expect(pointerDown.defaultPrevented).toBe(true);
    port.click();
    expect(onSelect.mock.calls).toEqual([['8,8']]);
    expect(input.value).toBe('Port');
  });

  test('the button opens the list with every option and puts the focus in the field; pressed again it closes it', () => {
    const { input, button } = mount();
    expect(button.getAttribute('aria-label')).toBe('Afficher les suggestions');
    expect(button.tabIndex).toBe(-1);
    button.click();
    expect(document.activeElement).toBe(input);
    expect(shown()).toHaveLength(4);
    expect(button.getAttribute('aria-expanded')).toBe('true');
    button.click();
    expect(list()).toBeNull();
  });

  test('the owner changing the choice changes the text shown', () => {
    const { input, setSelected } = mount();
    setSelected('9,9');
    expect(input.value).toBe('Mélusine');
  });

  test('disabled, it shows nothing chosen, cannot be opened and is described by its line', () => {
    const { input, button } = mount({ disabled: true, start: null });
    expect(input.disabled).toBe(true);
    expect(button.disabled).toBe(true);
    expect(input.value).toBe('');
    input.dispatchEvent(new FocusEvent('focus'));
    press(input, 'ArrowDown');
    expect(list()).toBeNull();
    expect(document.getElementById(input.getAttribute('aria-describedby')!)?.textContent).toBe('Coordonnées d’abord');
  });
});
