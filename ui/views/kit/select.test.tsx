// @vitest-environment jsdom
import { createSignal } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, describe, expect, test } from 'vitest';
import { Select } from './Select';

const OPTIONS = [
  { key: 'fr', label: 'Français' },
  { key: 'en', label: 'English' },
  { key: 'de', label: 'Deutsch' },
];

let dispose: (() => void) | undefined;
let escapesBeyond = 0;
const countEscape = (event: KeyboardEvent) => {
  // Listeners beneath (the sheet, the profile panel) leave an Escape that was already handled.
  if (event.key === 'Escape' && !event.defaultPrevented) escapesBeyond += 1;
};

afterEach(() => {
  dispose?.();
  document.body.textContent = '';
  document.removeEventListener('keydown', countEscape);
});

function mount({ inDialog = false } = {}) {
  const [chosen, setChosen] = createSignal('en');
  const overlay = document.createElement('div');
  overlay.className = 'overlay';
  document.body.append(overlay);
  let host = overlay;
  if (inDialog) {
    host = document.createElement('div');
    host.setAttribute('role', 'dialog');
    overlay.append(host);
  }
  dispose = render(() => <Select class="field" aria-label="Langue" options={OPTIONS} selectedKey={chosen()} onSelect={setChosen} />, host);
  escapesBeyond = 0;
  document.addEventListener('keydown', countEscape);
  return { chosen, button: host.querySelector('button')! };
}

const list = () => document.querySelector<HTMLElement>('[role="listbox"]');
const focusedText = () => (document.activeElement as HTMLElement | null)?.textContent;
const press = (key: string) => document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));

describe('a select', () => {
  test('names itself by the chosen option and its label, and opens on the chosen option', () => {
    const { button } = mount();
    const names = button.getAttribute('aria-labelledby')!.split(' ').map((id) => document.getElementById(id)!);
    expect(names.map((element) => (element === button ? element.getAttribute('aria-label') : element.textContent))).toEqual(['English', 'Langue']);
    button.click();
    expect(button.getAttribute('aria-expanded')).toBe('true');
    expect(focusedText()).toBe('English');
    expect(list()!.closest('.overlay')).not.toBeNull();
  });

  test('in a dialog, its list is drawn inside that dialog, so it stays part of it for assistive technology', () => {
    const { button } = mount({ inDialog: true });
    button.click();
    expect(list()!.closest('[role="dialog"]')).not.toBeNull();
  });

  test.each([
    ['Enter chooses the option reached by the arrows', ['ArrowDown', 'Enter'], 'de'],
    ['the arrows stop at the ends', ['ArrowUp', 'ArrowUp', 'ArrowUp', 'Enter'], 'fr'],
    ['End then Space', ['End', ' '], 'de'],
    ['Escape keeps the chosen one', ['ArrowDown', 'Escape'], 'en'],
    ['Tab keeps the chosen one', ['Home', 'Tab'], 'en'],
  ])('%s, closes the list and gives the focus back to the button', (_case, keys, expected) => {
    const { chosen, button } = mount();
    button.click();
    for (const key of keys) press(key);
    expect(chosen()).toBe(expected);
    expect(list()).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  test('its Escape is handled by the list, so no layer beneath closes too', () => {
    const { button } = mount();
    button.click();
    press('Escape');
    expect(escapesBeyond).toBe(0);
  });

  test('a press outside closes the list without choosing', () => {
    const { chosen, button } = mount();
    button.click();
    document.body.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true }));
    expect(list()).toBeNull();
    expect(chosen()).toBe('en');
  });
});
