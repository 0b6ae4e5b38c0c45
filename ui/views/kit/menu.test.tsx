// @vitest-environment jsdom
import { createSignal, Show } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { MenuItem, MenuRoot, MenuSection, MenuSeparator, SubmenuItem } from './Menu';

let dispose: (() => void) | undefined;
let actions: string[];
let open: (focus: 'menu' | 'first') => void;

/** A field that holds the focus before the menu opens, and a menu tree with a disabled entry and a submenu. */
function mount() {
  const [request, setRequest] = createSignal<'menu' | 'first' | null>(null);
  open = (focus) => setRequest(focus);
  const item = (name: string, disabled = false) => (
    <MenuItem class="menu-item" disabled={disabled} onAction={() => actions.push(name)}>
      <span class="menu-item__label">{name}</span>
    </MenuItem>
  );
  dispose = render(
    () => (
      <div class="overlay" id="overlay">
        <input id="field" />
        <span id="tile">Tile</span>
        <Show when={request()}>
          {(focus) => (
            <MenuRoot
              at={{ x: 10, y: 20 }}
              focus={focus()}
              container={document.getElementById('overlay')!}
              labelledBy="label"
              openedFrom="tile"
              frameClass="menu-popover"
              listClass="menu"
              onClose={() => setRequest(null)}
              header={<span id="label" hidden>Options</span>}
            >
              {item('Add')}
              <MenuSeparator class="menu-separator" />
              {item('Copy', true)}
              <MenuSection class="menu-section">
                <MenuItem class="menu-item" check={{ kind: 'checkbox', checked: true }} onAction={() => actions.push('Zaap')}>
                  <span class="menu-item__label">Zaap</span>
                </MenuItem>
              </MenuSection>
              <SubmenuItem class="menu-item" frameClass="menu-popover" listClass="menu" label={<span class="menu-item__label">Change</span>}>
                <MenuItem class="menu-item" check={{ kind: 'radio', checked: false }} onAction={() => actions.push('Astrub')}>
                  <span class="menu-item__label">Astrub</span>
                </MenuItem>
                <MenuItem class="menu-item" check={{ kind: 'radio', checked: true }} onAction={() => actions.push('Amakna')}>
                  <span class="menu-item__label">Amakna</span>
                </MenuItem>
              </SubmenuItem>
              {item('Edit')}
            </MenuRoot>
          )}
        </Show>
      </div>
    ),
    document.body,
  );
}

const menus = () => [...document.querySelectorAll<HTMLElement>('[role="menu"]')];
const entryNamed = (name: string) =>
  [...document.querySelectorAll<HTMLElement>('[role^="menuitem"]')].find((entry) => entry.textContent === name)!;
const focusedText = () => document.activeElement?.textContent ?? null;
const press = (key: string) => document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
const pointer = (type: string, element: Element) => element.dispatchEvent(new MouseEvent(type, { bubbles: type !== 'pointerenter' }));

beforeAll(() => {
  // Layout is not computed here: nothing to scroll.
  Element.prototype.scrollIntoView = () => undefined;
});
beforeEach(() => {
  actions = [];
  mount();
  document.getElementById('field')!.focus();
});
afterEach(() => {
  dispose?.();
  vi.useRealTimers();
});

describe('the menu tree opened from the keyboard', () => {
  test('opens on its first entry, named by its label, its frame by what it was opened from', () => {
    open('first');
    const [list] = menus();
    expect(focusedText()).toBe('Add');
    expect(entryNamed('Add').getAttribute('data-focused')).toBe('true');
    expect(list.getAttribute('aria-labelledby')).toBe('label');
    const frame = list.closest('.menu-popover')!;
    expect([frame.getAttribute('role'), frame.getAttribute('aria-labelledby'), frame.getAttribute('data-trigger')]).toEqual(['dialog', 'tile', 'MenuTrigger']);
    // Drawn in the overlay, not in the place of its owner.
    expect(frame.parentElement?.parentElement?.id).toBe('overlay');
  });

  test('the arrows skip the disabled entry and the separator; each kind of entry tells its state', () => {
    open('first');
    press('ArrowDown');
    expect(focusedText()).toBe('Zaap');
    expect(entryNamed('Copy').getAttribute('aria-disabled')).toBe('true');
    expect(entryNamed('Copy').hasAttribute('data-disabled')).toBe(true);
    expect([document.activeElement!.getAttribute('role'), document.activeElement!.getAttribute('aria-checked')]).toEqual(['menuitemcheckbox', 'true']);
    press('ArrowDown');
    expect(focusedText()).toBe('Change');
    expect([document.activeElement!.getAttribute('aria-haspopup'), document.activeElement!.getAttribute('aria-expanded')]).toEqual(['menu', 'false']);
    press('End');
    expect(focusedText()).toBe('Edit');
    press('ArrowDown');
    expect(focusedText()).toBe('Edit');
  });

  test.each([
    ['Enter on an entry acts and closes', ['ArrowDown', 'Enter'], ['Zaap']],
    ['Space on an entry acts and closes', [' '], ['Add']],
    ['Escape closes without acting', ['Escape'], []],
    ['Tab closes without acting', ['Tab'], []],
  ])('%s, and the focus goes back to the field', (_case, keys, expected) => {
    open('first');
    for (const key of keys) press(key);
    expect(menus()).toHaveLength(0);
    expect(document.querySelector('.menu-popover')).toBeNull();
    expect(actions).toEqual(expected);
    expect(document.activeElement?.id).toBe('field');
  });

  test('the right arrow opens the submenu on its first entry; Escape there closes it alone, back on its entry', () => {
    open('first');
    press('End');
    press('ArrowUp');
    press('ArrowRight');
    const [, submenu] = menus();
    expect(submenu).toBeDefined();
    expect(focusedText()).toBe('Astrub');
    expect(document.activeElement!.getAttribute('role')).toBe('menuitemradio');
    const trigger = entryNamed('Change');
    expect(submenu.getAttribute('aria-labelledby')).toBe(trigger.id);
    expect(trigger.getAttribute('aria-controls')).toBe(submenu.id);
    expect(submenu.closest('.menu-popover')!.getAttribute('data-trigger')).toBe('SubmenuTrigger');
    press('Escape');
    expect(menus()).toHaveLength(1);
    expect(focusedText()).toBe('Change');
    press('ArrowRight');
    press('ArrowDown');
    press('Enter');
    expect(actions).toEqual(['Amakna']);
    expect(menus()).toHaveLength(0);
  });
});

describe('the menu tree opened by the pointer', () => {
  test('holds the focus on the menu itself until an arrow picks an entry', () => {
    open('menu');
    expect(document.activeElement?.getAttribute('role')).toBe('menu');
    press('ArrowUp');
    expect(focusedText()).toBe('Edit');
  });

  test('a press outside closes it without acting; a press on a disabled entry does nothing', () => {
    open('menu');
    entryNamed('Copy').click();
    expect(menus()).toHaveLength(1);
    pointer('pointerdown', document.querySelector('[data-menu-underlay]')!);
    expect(menus()).toHaveLength(0);
    expect(actions).toEqual([]);
    expect(document.activeElement?.id).toBe('field');
  });

  test('hovering focuses entries; the submenu opens after a short stay on its entry, and a move on closes it', () => {
    vi.useFakeTimers();
    open('menu');
    pointer('pointerenter', entryNamed('Change'));
    expect(focusedText()).toBe('Change');
    // Passing over the entry on the way elsewhere opens nothing.
    pointer('pointerenter', entryNamed('Edit'));
    vi.advanceTimersByTime(1000);
    expect(menus()).toHaveLength(1);
    pointer('pointerenter', entryNamed('Change'));
    vi.advanceTimersByTime(199);
    expect(menus()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(menus()).toHaveLength(2);
    // Opened by the pointer, the focus stays on its entry.
    expect(focusedText()).toBe('Change');
    pointer('pointerenter', entryNamed('Astrub'));
    expect(focusedText()).toBe('Astrub');
    pointer('pointerenter', entryNamed('Add'));
    expect(menus()).toHaveLength(1);
  });

  test('after a key, an entry under the resting pointer does not take the focus', () => {
    open('menu');
    press('ArrowDown');
    pointer('pointerenter', entryNamed('Edit'));
    expect(focusedText()).toBe('Add');
    pointer('pointerdown', entryNamed('Edit'));
    pointer('pointerenter', entryNamed('Zaap'));
    expect(focusedText()).toBe('Zaap');
  });
});
