// @vitest-environment jsdom
import { createSignal, For } from 'solid-js';
import { render } from 'solid-js/web';
import { afterEach, describe, expect, test } from 'vitest';
import { Tab, TabList, TabPanel, Tabs } from './Tabs';

const KEYS = ['look', 'zaap', 'positions', 'profiles'];

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  document.body.textContent = '';
});

function mount(start: string) {
  const [selected, setSelected] = createSignal(start);
  dispose = render(
    () => (
      <Tabs class="tabs" selectedKey={selected()} onSelect={setSelected}>
        <TabList class="list" aria-label="Catégories">
          <For each={KEYS}>{(key) => <Tab key={key} class="tab" aria-label={key}>{key}</Tab>}</For>
        </TabList>
        <For each={KEYS}>
          {(key) => (
            <TabPanel key={key} class="panel">
              {key === 'profiles' ? <button type="button">add</button> : <p>{key}</p>}
            </TabPanel>
          )}
        </For>
      </Tabs>
    ),
    document.body,
  );
  return { selected };
}

const tabOf = (key: string) => document.querySelector<HTMLElement>(`[role="tab"][data-key="${key}"]`)!;
const panels = () => [...document.querySelectorAll<HTMLElement>('[role="tabpanel"]')];
const press = (key: string) =>
  document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));

describe('tabs', () => {
  test.each([
    ['ArrowRight moves to the next tab', 'zaap', 'ArrowRight', 'positions'],
    ['ArrowRight from the last wraps to the first', 'profiles', 'ArrowRight', 'look'],
    ['ArrowLeft from the first wraps to the last', 'look', 'ArrowLeft', 'profiles'],
    ['Home goes to the first', 'positions', 'Home', 'look'],
    ['End goes to the last', 'zaap', 'End', 'profiles'],
  ])('%s, selecting it and focusing it', (_case, start, key, expected) => {
    const { selected } = mount(start);
    tabOf(start).focus();
    press(key);
    expect(selected()).toBe(expected);
    expect(document.activeElement).toBe(tabOf(expected));
  });

  test('only the selected tab is a tab stop, and only its panel is drawn, named by it and named in it', () => {
    mount('zaap');
    expect(KEYS.map((key) => tabOf(key).tabIndex)).toEqual([-1, 0, -1, -1]);
    expect(panels()).toHaveLength(1);
    const [panel] = panels();
    expect(tabOf('zaap').getAttribute('aria-controls')).toBe(panel!.id);
    expect(panel!.getAttribute('aria-labelledby')).toBe(tabOf('zaap').id);
    expect(tabOf('look').hasAttribute('aria-controls')).toBe(false);
  });

  test('a click selects; a panel is a tab stop only when nothing inside takes the focus', () => {
    const { selected } = mount('look');
    expect(panels()[0]!.tabIndex).toBe(0);
    tabOf('profiles').click();
    expect(selected()).toBe('profiles');
    expect(tabOf('profiles').getAttribute('aria-selected')).toBe('true');
    expect(panels()[0]!.hasAttribute('tabindex')).toBe(false);
  });
});
