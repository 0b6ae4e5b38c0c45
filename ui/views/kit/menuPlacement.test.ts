import { describe, expect, test } from 'vitest';
import { MENU_EDGE, menuAnchor, submenuSide, type Span } from './menuPlacement';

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

describe('submenuSide', () => {
  // Entries sit 5 pixels inside their menu's frame.
  const entryOf = (frame: Span): Span => ({ left: frame.left + 5, right: frame.right - 5 });

  // Where the submenu's frame lands once the kit applies the side and the offset to the entry.
  function submenuFrame(frame: Span, windowWidth: number): Span {
    const entry = entryOf(frame);
    const width = Math.min(210, windowWidth - 16);
    const { placement, offset } = submenuSide(frame, entry, windowWidth);
    return placement === 'end top'
      ? { left: entry.right + offset, right: entry.right + offset + width }
      : { left: entry.left - offset - width, right: entry.left - offset };
  }

  test.each([
    ['room on the right: against the menu, on the right', { left: 10, right: 220 }, 640, { left: 220, right: 430 }],
    ['exactly enough room on the right still opens there', { left: 10, right: 428 }, 640, { left: 428, right: 638 }],
    ['room only on the left: flipped, against the menu on the left', { left: 428, right: 638 }, 640, { left: 218, right: 428 }],
    ['room on neither side, more on the right: over the menu, 2 pixels in from the right', { left: 40, right: 250 }, 300, { left: 88, right: 298 }],
    ['room on neither side, more on the left: over the menu, 2 pixels in from the left', { left: 88, right: 298 }, 300, { left: 2, right: 212 }],
    ['the smallest window: the 184-pixel menu and its submenu on top of each other', { left: 14, right: 198 }, 200, { left: 2, right: 186 }],
  ])('%s', (_case, frame, windowWidth, expected) => {
    expect(submenuFrame(frame, windowWidth)).toEqual(expected);
  });

  test('the kit is asked for the side it must keep and the offset from the entry', () => {
    expect(submenuSide({ left: 10, right: 220 }, { left: 15, right: 215 }, 640)).toEqual({ placement: 'end top', offset: 5 });
    expect(submenuSide({ left: 428, right: 638 }, { left: 433, right: 633 }, 640)).toEqual({ placement: 'start top', offset: 5 });
    expect(submenuSide({ left: 40, right: 250 }, { left: 45, right: 245 }, 300)).toEqual({ placement: 'end top', offset: -157 });
  });
});
