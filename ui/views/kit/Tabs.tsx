import { createContext, createSignal, createUniqueId, onMount, Show, useContext, type Accessor, type JSX } from 'solid-js';

interface TabsContextValue {
  selected: Accessor<string>;
  select(key: string): void;
  tabId(key: string): string;
  panelId(key: string): string;
}

const TabsContext = createContext<TabsContextValue>();

function useTabs(): TabsContextValue {
  const value = useContext(TabsContext);
  if (!value) throw new Error('a tab part outside Tabs');
  return value;
}

/** Tabs with one panel drawn at a time; the owner keeps the selected key. */
export function Tabs(props: { class: string; selectedKey: string; onSelect(key: string): void; children: JSX.Element }) {
  const id = createUniqueId();
  const value: TabsContextValue = {
    selected: () => props.selectedKey,
    select: (key) => {
      if (key !== props.selectedKey) props.onSelect(key);
    },
    tabId: (key) => `${id}-tab-${key}`,
    panelId: (key) => `${id}-tabpanel-${key}`,
  };
  return (
    <TabsContext.Provider value={value}>
      <div class={props.class} data-orientation="horizontal">
        {props.children}
      </div>
    </TabsContext.Provider>
  );
}

const NEXT_KEYS: Record<string, (index: number, count: number) => number> = {
  ArrowRight: (index, count) => (index + 1) % count,
  ArrowLeft: (index, count) => (index - 1 + count) % count,
  Home: () => 0,
  End: (_index, count) => count - 1,
};

/** The row of tabs: arrows, Home and End move the focus and the selection along it. */
export function TabList(props: { class: string; 'aria-label': string; children: JSX.Element }) {
  const tabs = useTabs();
  const onKeyDown = (event: KeyboardEvent & { currentTarget: HTMLDivElement }) => {
    const next = NEXT_KEYS[event.key];
    if (!next) return;
    const all = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="tab"]')];
    const index = all.findIndex((tab) => tab.dataset.key === tabs.selected());
    const target = all[next(Math.max(index, 0), all.length)];
    if (!target?.dataset.key) return;
    event.preventDefault();
    tabs.select(target.dataset.key);
    target.focus();
  };
  return (
    <div role="tablist" class={props.class} aria-label={props['aria-label']} aria-orientation="horizontal"
      data-orientation="horizontal" onKeyDown={onKeyDown}>
      {props.children}
    </div>
  );
}

export function Tab(props: { key: string; class: string; 'aria-label': string; children: JSX.Element }) {
  const tabs = useTabs();
  const selected = () => tabs.selected() === props.key;
  const [ring, setRing] = createSignal(false);
  return (
    <div
      role="tab"
      id={tabs.tabId(props.key)}
      class={props.class}
      aria-label={props['aria-label']}
      aria-selected={selected()}
      aria-controls={selected() ? tabs.panelId(props.key) : undefined}
      tabindex={selected() ? 0 : -1}
      data-key={props.key}
      data-selected={selected() || undefined}
      data-focus-visible={ring() || undefined}
      onClick={() => tabs.select(props.key)}
      onFocus={(event) => setRing(event.currentTarget.matches(':focus-visible'))}
      onBlur={() => setRing(false)}
    >
      {props.children}
    </div>
  );
}

/** The selected tab's panel; a tab stop of its own only when nothing inside takes the focus. */
export function TabPanel(props: { key: string; class: string; children: JSX.Element }) {
  const tabs = useTabs();
  return (
    <Show when={tabs.selected() === props.key}>
      <Panel key={props.key} class={props.class}>
        {props.children}
      </Panel>
    </Show>
  );
}

const TABBABLE = 'button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])';

function Panel(props: { key: string; class: string; children: JSX.Element }) {
  const tabs = useTabs();
  const [tabStop, setTabStop] = createSignal(false);
  let panel!: HTMLDivElement;
  onMount(() => setTabStop(panel.querySelector(TABBABLE) === null));
  return (
    <div ref={panel} role="tabpanel" id={tabs.panelId(props.key)} class={props.class}
      aria-labelledby={tabs.tabId(props.key)} tabindex={tabStop() ? 0 : undefined}>
      {props.children}
    </div>
  );
}
