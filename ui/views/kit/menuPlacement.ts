/** Space the kit keeps between a menu and the window's edges: menus are at most the window's height less twice this. */
export const MENU_EDGE = 2;

const MENU_MAX_WIDTH = 210;
/** In a narrow window the menu leaves this much on each side (the kit's spacing 4). */
const MENU_SIDE_SPACE = 8;

export const MENU_WIDTH = `min(${MENU_MAX_WIDTH}px, 100vw - ${2 * MENU_SIDE_SPACE}px)`;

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
  const width = Math.min(MENU_MAX_WIDTH, windowWidth - 2 * MENU_SIDE_SPACE);
  return { x: Math.max(MENU_EDGE, Math.min(point.x, windowWidth - MENU_EDGE - width)), y: point.y };
}
