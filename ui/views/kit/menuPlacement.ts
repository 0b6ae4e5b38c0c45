/** Space the kit keeps between a menu and the window's edges: menus are at most the window's height less twice this. */
export const MENU_EDGE = 2;

const MENU_MAX_WIDTH = 210;
/** In a narrow window the menu leaves this much on each side (the kit's spacing 4). */
const MENU_SIDE_SPACE = 8;

export const MENU_WIDTH = `min(${MENU_MAX_WIDTH}px, 100vw - ${2 * MENU_SIDE_SPACE}px)`;

/** The width MENU_WIDTH gives in a window this wide. */
export function menuWidth(windowWidth: number): number {
  return Math.min(MENU_MAX_WIDTH, windowWidth - 2 * MENU_SIDE_SPACE);
}

export interface WindowPoint {
  x: number;
  y: number;
}

/**
 * Where a menu opened at `point` starts: the menu hangs to the right of it, top aligned, and the kit
 * slides it up as far as needed to fit the window's height; sideways it is moved left just enough to
 * fit the window's width, where the kit would let it run past the edge.
 */
export function menuAnchor(point: WindowPoint, windowWidth: number): WindowPoint {
  return { x: Math.max(MENU_EDGE, Math.min(point.x, windowWidth - MENU_EDGE - menuWidth(windowWidth))), y: point.y };
}

/** Left and right edges, in window coordinates. */
export interface Span {
  left: number;
  right: number;
}

/** How the kit is asked to place a submenu beside its entry: the side, and how far from the entry's edge. */
export interface SubmenuSide {
  placement: 'end top' | 'start top';
  /** Away from the entry; negative draws the submenu back over it. */
  offset: number;
}

/**
 * A submenu opens against the right edge of its menu's frame when it fits there, else against the
 * left edge when it fits there. In a window too narrow for either it goes to the roomier side and
 * overlaps its menu, ending at the window's edge, where the kit alone would push it out of the window.
 */
export function submenuSide(frame: Span, entry: Span, windowWidth: number): SubmenuSide {
  const width = menuWidth(windowWidth);
  const roomRight = windowWidth - MENU_EDGE - frame.right;
  const roomLeft = frame.left - MENU_EDGE;
  const onRight = roomRight >= width || (roomLeft < width && roomRight >= roomLeft);
  const left = onRight ? Math.min(frame.right, windowWidth - MENU_EDGE - width) : Math.max(frame.left - width, MENU_EDGE);
  return onRight
    ? { placement: 'end top', offset: left - entry.right }
    : { placement: 'start top', offset: entry.left - (left + width) };
}
