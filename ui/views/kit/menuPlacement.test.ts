import { describe, expect, test } from 'vitest';
import { MENU_EDGE, menuAnchor } from './menuPlacement';

describe('menuAnchor', () => {
  test.each([
    ['room on the right: at the pointer', { x: 20, y: 50 }, 360, { x: 20, y: 50 }],
    ['near the right edge: moved left so the 210-pixel menu ends 2 pixels in', { x: 300, y: 50 }, 360, { x: 148, y: 50 }],
    ['a window narrower than the menu: the menu, the width less 16, ends 2 pixels in', { x: 150, y: 9 }, 200, { x: 14, y: 9 }],
    ['a point left of the window: kept inside', { x: -5, y: 9 }, 360, { x: MENU_EDGE, y: 9 }],
  ])('%s', (_case, point, width, expected) => {
    expect(menuAnchor(point, width)).toEqual(expected);
  });
});
