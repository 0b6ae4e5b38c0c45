import { MENU_EDGE, menuWidth, submenuSide, type Span, type WindowPoint } from '../kit/menuPlacement';

/** What a key does in an open menu; null when the menu leaves the key alone. */
export type MenuKeyAction =
  | { type: 'focus'; index: number }
  | { type: 'activate' }
  | { type: 'openSubmenu' }
  | { type: 'closeLevel' }
  | { type: 'closeAll' };

export interface MenuKeyContext {
  /** Which of the menu's entries can take the focus (disabled ones cannot), in their order. */
  enabled: readonly boolean[];
  /** The focused entry, or -1 while the menu itself holds the focus. */
  focused: number;
  /** Whether the focused entry opens a submenu. */
  hasSubmenu: boolean;
  /** Whether this menu is a submenu of another. */
  isSubmenu: boolean;
  /** The entries' labels, for finding one by its first letter. */
  labels: readonly string[];
}

function step(enabled: readonly boolean[], from: number, direction: 1 | -1): number | null {
  for (let index = from + direction; index >= 0 && index < enabled.length; index += direction) {
    if (enabled[index]) return index;
  }
  return null;
}

/**
 * The arrows walk the enabled entries without wrapping (from the menu itself they start at either
 * end); Enter and Space act; the right arrow opens a submenu, the left arrow and Escape close one
 * level; Tab closes every menu, as leaving them does; a letter goes to the next entry it starts.
 */
export function menuKeyAction(key: string, context: MenuKeyContext): MenuKeyAction | null {
  const { enabled, focused } = context;
  const to = (index: number | null): MenuKeyAction | null => (index === null ? null : { type: 'focus', index });
  switch (key) {
    case 'ArrowDown':
      return to(step(enabled, focused, 1));
    case 'ArrowUp':
      return to(step(enabled, focused < 0 ? enabled.length : focused, -1));
    case 'Home':
      return to(step(enabled, -1, 1));
    case 'End':
      return to(step(enabled, enabled.length, -1));
    case 'Enter':
    case ' ':
      if (focused < 0) return null;
      return context.hasSubmenu ? { type: 'openSubmenu' } : { type: 'activate' };
    case 'ArrowRight':
      return context.hasSubmenu ? { type: 'openSubmenu' } : null;
    case 'ArrowLeft':
      return context.isSubmenu ? { type: 'closeLevel' } : null;
    case 'Escape':
      return { type: 'closeLevel' };
    case 'Tab':
      return { type: 'closeAll' };
    default:
      return key.length === 1 && key !== ' ' ? to(entryByLetter(key, context)) : null;
  }
}

/** The next enabled entry after the focused one whose label starts with the letter, going round. */
function entryByLetter(letter: string, { enabled, focused, labels }: MenuKeyContext): number | null {
  const wanted = letter.toLocaleLowerCase();
  for (let step = 1; step <= labels.length; step += 1) {
    const index = (Math.max(focused, -1) + step) % labels.length;
    if (enabled[index] && labels[index].trimStart().toLocaleLowerCase().startsWith(wanted)) return index;
  }
  return null;
}

export interface MenuBox {
  left: number;
  top: number;
  width: number;
  /** The most the frame may grow to; its entries scroll beyond. */
  maxHeight: number;
}

/**
 * Slid up as far as needed to fit the window's height, never above its top edge; a frame taller than
 * the window is cut to it less the edges.
 */
export function fitTop(top: number, height: number, windowHeight: number): number {
  return Math.max(MENU_EDGE, Math.min(top, windowHeight - MENU_EDGE - height));
}

/** A menu's frame opened at `anchor` (already moved to fit the window's width), `height` tall as drawn. */
export function menuBox(anchor: WindowPoint, height: number, window: { width: number; height: number }): MenuBox {
  return {
    left: anchor.x,
    top: fitTop(anchor.y, height, window.height),
    width: menuWidth(window.width),
    maxHeight: window.height - 2 * MENU_EDGE,
  };
}

/** A submenu's frame beside its entry, on the side `submenuSide` chooses, top aligned with the entry. */
export function submenuBox(frame: Span, entry: Span & { top: number }, height: number, window: { width: number; height: number }): MenuBox {
  const width = menuWidth(window.width);
  const side = submenuSide(frame, entry, window.width);
  const left = side.placement === 'end top' ? entry.right + side.offset : entry.left - side.offset - width;
  return { left, top: fitTop(entry.top, height, window.height), width, maxHeight: window.height - 2 * MENU_EDGE };
}
