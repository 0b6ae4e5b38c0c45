import { createContext, createSignal, createUniqueId, onCleanup, onMount, Show, useContext, type JSX } from 'solid-js';
import type { WindowPoint } from '../kit/menuPlacement';
import { menuBox, menuKeyAction, submenuBox, type MenuBox } from './menuNavigation';

const ENTRY = '[role^="menuitem"]';
/** A submenu opens this long after its entry takes the pointer, so a pointer on its way to it through other entries opens none. */
const SUBMENU_HOVER_DELAY_MS = 200;
const isEnabled = (entry: HTMLElement) => entry.getAttribute('aria-disabled') !== 'true';

/** What every menu of one open tree shares: where frames are drawn and how the whole tree closes. */
interface MenuTree {
  /** Holds the tree's frames, side by side. */
  group: HTMLElement;
  closeAll(): void;
  /**
   * Whether the pointer led last: then hovering an entry focuses it. After a key it does not, so an
   * entry scrolled under a resting pointer does not take the focus from the keyboard's.
   */
  pointerLed(): boolean;
  setPointerLed(led: boolean): void;
}

/** One menu of the tree: the submenu it shows, if any. */
interface MenuLevel {
  openSubmenu(trigger: HTMLElement, focusFirst: boolean): void;
  closeSubmenu(): void;
  submenu(): { trigger: HTMLElement; focusFirst: boolean } | null;
  /** An entry took the pointer: a submenu of another entry goes, and the entry's own (`opens`) comes soon. */
  hovered(entry: HTMLElement, opens: boolean): void;
}

const TreeContext = createContext<MenuTree>();
const LevelContext = createContext<MenuLevel>();

function useTree(): MenuTree {
  const tree = useContext(TreeContext);
  if (!tree) throw new Error('menu part outside a menu');
  return tree;
}

function useLevel(): MenuLevel {
  const level = useContext(LevelContext);
  if (!level) throw new Error('menu entry outside a menu');
  return level;
}

const viewport = () => ({ width: window.innerWidth, height: window.innerHeight });

interface MenuFrameProps {
  trigger: 'MenuTrigger' | 'SubmenuTrigger';
  /** What names the frame: the element it was opened from. */
  labelledBy: string | undefined;
  /** Where the frame goes, from its height as drawn. */
  place(height: number): MenuBox;
  class: string;
  children: JSX.Element;
}

/**
 * A menu's frame, drawn in the tree's group inside the themed overlay (whose tokens reach it there),
 * placed before its first paint. A dialog to assistive technology, as the kit's popovers are.
 */
function MenuFrame(props: MenuFrameProps) {
  const tree = useTree();
  const frame = (
    <div
      class={props.class}
      role="dialog"
      tabindex="-1"
      aria-labelledby={props.labelledBy}
      data-trigger={props.trigger}
      style={{ position: 'fixed', 'z-index': 100000 }}
      // The engine's own menu never opens over ours, nor the Menu key's second one.
      onContextMenu={(event) => event.preventDefault()}
    >
      {props.children}
    </div>
  ) as HTMLDivElement;
  const { width, maxHeight } = props.place(0);
  frame.style.width = `${width}px`;
  frame.style.maxHeight = `${maxHeight}px`;
  tree.group.append(frame);
  const box = props.place(frame.offsetHeight);
  frame.style.left = `${box.left}px`;
  frame.style.top = `${box.top}px`;
  onCleanup(() => frame.remove());
  return null;
}

interface MenuListProps {
  id?: string;
  class: string;
  labelledBy?: string;
  /** Where the focus goes as the menu opens: the menu itself, its first entry, or nowhere (a hovered submenu). */
  focus: 'menu' | 'first' | 'none';
  isSubmenu: boolean;
  /** Escape, or the left arrow in a submenu. */
  onCloseLevel(): void;
  children: JSX.Element;
}

/** The list of entries with the keyboard road through them. */
function MenuList(props: MenuListProps) {
  const tree = useTree();
  const [submenu, setSubmenu] = createSignal<{ trigger: HTMLElement; focusFirst: boolean } | null>(null);
  let hoverTimer: ReturnType<typeof setTimeout> | undefined;
  onCleanup(() => clearTimeout(hoverTimer));
  let list!: HTMLDivElement;

  const entries = () => [...list.querySelectorAll<HTMLElement>(ENTRY)];
  const level: MenuLevel = {
    openSubmenu(trigger, focusFirst) {
      clearTimeout(hoverTimer);
      const shown = submenu();
      if (shown?.trigger !== trigger) {
        setSubmenu({ trigger, focusFirst });
        return;
      }
      // Already open from a hover: the keyboard goes into it.
      const shownList = document.getElementById(trigger.getAttribute('aria-controls') ?? '');
      if (focusFirst && shownList) focusEntry([...shownList.querySelectorAll<HTMLElement>(ENTRY)].find(isEnabled));
    },
    closeSubmenu: () => setSubmenu(null),
    submenu,
    hovered(entry, opens) {
      clearTimeout(hoverTimer);
      if (submenu() && submenu()?.trigger !== entry) setSubmenu(null);
      if (opens && submenu()?.trigger !== entry) hoverTimer = setTimeout(() => level.openSubmenu(entry, false), SUBMENU_HOVER_DELAY_MS);
    },
  };

  onMount(() => {
    if (props.focus === 'menu') list.focus({ preventScroll: true });
    else if (props.focus === 'first') focusEntry(entries().find(isEnabled));
  });

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    tree.setPointerLed(false);
    const all = entries();
    const focused = all.indexOf(document.activeElement as HTMLElement);
    const action = menuKeyAction(event.key, {
      enabled: all.map(isEnabled),
      focused,
      hasSubmenu: focused >= 0 && all[focused].hasAttribute('aria-haspopup'),
      isSubmenu: props.isSubmenu,
      labels: all.map((entry) => entry.textContent ?? ''),
    });
    if (!action) return;
    event.preventDefault();
    event.stopPropagation();
    switch (action.type) {
      case 'focus':
        focusEntry(all[action.index]);
        return;
      case 'activate':
        all[focused].click();
        return;
      case 'openSubmenu':
        level.openSubmenu(all[focused], true);
        return;
      case 'closeLevel':
        props.onCloseLevel();
        return;
      case 'closeAll':
        tree.closeAll();
    }
  };

  return (
    <LevelContext.Provider value={level}>
      <div ref={list} id={props.id} class={props.class} role="menu" tabindex="-1" aria-labelledby={props.labelledBy} onKeyDown={onKeyDown}>
        {props.children}
      </div>
    </LevelContext.Provider>
  );
}

/** Focus without the engine's own scroll, then just enough scroll to show the whole entry. */
function focusEntry(entry: HTMLElement | undefined) {
  if (!entry) return;
  entry.focus({ preventScroll: true });
  entry.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

interface MenuRootProps {
  /** The point it opens at, already moved to fit the window's width. */
  at: WindowPoint;
  focus: 'menu' | 'first';
  /** The element its frames are drawn in. */
  container: HTMLElement;
  labelledBy: string;
  /** The id of the element the menu was opened from, which names its frame. */
  openedFrom: string | undefined;
  frameClass: string;
  listClass: string;
  /** Asks the owner to take the menu away; the owner's drawing of it is its open state. */
  onClose(): void;
  /** Drawn in the frame before the list: the hidden label, for instance. */
  header?: JSX.Element;
  children: JSX.Element;
}

/**
 * An open menu tree, drawn while its owner shows it. A press anywhere outside its menus closes it
 * and goes no further; closed, the focus goes back where it was before it opened.
 */
export function MenuRoot(props: MenuRootProps) {
  const before = document.activeElement;
  const [pointerLed, setPointerLed] = createSignal(props.focus === 'menu');
  const group = (<div style={{ display: 'contents' }} />) as HTMLDivElement;
  const tree: MenuTree = { group, closeAll: () => props.onClose(), pointerLed, setPointerLed };

  const underlay = (
    <div
      data-menu-underlay=""
      style={{ position: 'fixed', inset: 0 }}
      onPointerDown={(event) => {
        event.preventDefault();
        props.onClose();
      }}
      onContextMenu={(event) => event.preventDefault()}
    />
  ) as HTMLDivElement;
  props.container.append(underlay, group);
  onCleanup(() => {
    underlay.remove();
    group.remove();
    const active = document.activeElement;
    // Unless an entry's action moved the focus on (to a sheet, say), it goes back where it was.
    const focusLeftWithMenu = !active || active === document.body || active.closest('.menu-popover') !== null;
    if (focusLeftWithMenu && before instanceof HTMLElement && before.isConnected) before.focus({ preventScroll: true });
  });

  return (
    <TreeContext.Provider value={tree}>
      <MenuFrame trigger="MenuTrigger" labelledBy={props.openedFrom} class={props.frameClass} place={(height) => menuBox(props.at, height, viewport())}>
        {props.header}
        <MenuList class={props.listClass} labelledBy={props.labelledBy} focus={props.focus} isSubmenu={false} onCloseLevel={tree.closeAll}>
          {props.children}
        </MenuList>
      </MenuFrame>
    </TreeContext.Provider>
  );
}

interface MenuItemProps {
  class: string;
  disabled?: boolean;
  /** A checkbox or a radio entry shows its check; a plain entry has none. */
  check?: { kind: 'checkbox' | 'radio'; checked: boolean };
  onAction(): void;
  children: JSX.Element;
}

/** An entry that acts and closes the whole tree. */
export function MenuItem(props: MenuItemProps) {
  const tree = useTree();
  return (
    <Entry
      class={props.class}
      role={props.check ? (props.check.kind === 'checkbox' ? 'menuitemcheckbox' : 'menuitemradio') : 'menuitem'}
      checked={props.check?.checked}
      disabled={props.disabled}
      onPress={() => {
        props.onAction();
        tree.closeAll();
      }}
    >
      {props.children}
    </Entry>
  );
}

interface SubmenuItemProps {
  class: string;
  frameClass: string;
  listClass: string;
  /** The entry's own content. */
  label: JSX.Element;
  /** The submenu's entries, made when it opens. */
  children: JSX.Element;
}

/** An entry that opens a submenu beside its menu: on hover, a press, Enter, Space or the right arrow. */
export function SubmenuItem(props: SubmenuItemProps) {
  const level = useLevel();
  const id = createUniqueId();
  const submenuId = createUniqueId();
  let entry!: HTMLDivElement;
  const open = () => level.submenu()?.trigger === entry;
  const closeLevel = () => {
    level.closeSubmenu();
    entry.focus({ preventScroll: true });
  };
  const place = (height: number) => {
    const menuFrame = (entry.closest('.menu-popover') ?? entry).getBoundingClientRect();
    return submenuBox(menuFrame, entry.getBoundingClientRect(), height, viewport());
  };
  return (
    <Entry
      ref={(element) => (entry = element)}
      id={id}
      class={props.class}
      role="menuitem"
      submenu={{ expanded: open(), controls: open() ? submenuId : undefined }}
      opensSubmenu
      onPress={() => level.openSubmenu(entry, false)}
    >
      {props.label}
      <Show when={level.submenu()?.trigger === entry ? level.submenu() : null}>
        {(shown) => (
          <MenuFrame trigger="SubmenuTrigger" labelledBy={id} class={props.frameClass} place={place}>
            <MenuList
              id={submenuId}
              class={props.listClass}
              labelledBy={id}
              focus={shown().focusFirst ? 'first' : 'none'}
              isSubmenu
              onCloseLevel={closeLevel}
            >
              {props.children}
            </MenuList>
          </MenuFrame>
        )}
      </Show>
    </Entry>
  );
}

interface EntryProps {
  ref?: (element: HTMLDivElement) => void;
  id?: string;
  class: string;
  role: 'menuitem' | 'menuitemcheckbox' | 'menuitemradio';
  checked?: boolean;
  disabled?: boolean;
  submenu?: { expanded: boolean; controls: string | undefined };
  opensSubmenu?: boolean;
  onPress(): void;
  children: JSX.Element;
}

function Entry(props: EntryProps) {
  const tree = useTree();
  const level = useLevel();
  const [focused, setFocused] = createSignal(false);
  let element!: HTMLDivElement;
  const hover = () => {
    level.hovered(element, !props.disabled && props.opensSubmenu === true);
    if (!props.disabled && tree.pointerLed() && document.activeElement !== element) element.focus({ preventScroll: true });
  };
  return (
    <div
      ref={(node) => {
        element = node;
        props.ref?.(node);
      }}
      id={props.id}
      class={props.class}
      role={props.role}
      tabindex="-1"
      aria-checked={props.checked === undefined ? undefined : props.checked}
      aria-disabled={props.disabled ? 'true' : undefined}
      aria-haspopup={props.submenu ? 'menu' : undefined}
      aria-expanded={props.submenu ? props.submenu.expanded : undefined}
      aria-controls={props.submenu?.controls}
      data-has-submenu={props.submenu ? 'true' : undefined}
      data-disabled={props.disabled ? 'true' : undefined}
      data-focused={focused() ? 'true' : undefined}
      onFocus={() => setFocused(true)}
      onBlur={() => setFocused(false)}
      onPointerEnter={hover}
      onPointerDown={() => tree.setPointerLed(true)}
      onPointerMove={() => {
        if (tree.pointerLed() && !props.disabled && document.activeElement !== element) hover();
      }}
      onClick={() => {
        if (!props.disabled) props.onPress();
      }}
    >
      {props.children}
    </div>
  );
}

/** A line between groups of entries. */
export function MenuSeparator(props: { class: string }) {
  return <div class={props.class} role="separator" />;
}

/** Entries that belong together, such as a checkbox entry. */
export function MenuSection(props: { class: string; children: JSX.Element }) {
  return (
    <section class={props.class} role="group">
      {props.children}
    </section>
  );
}
