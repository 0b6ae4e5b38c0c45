import { describe, expect, test } from 'vitest';
import { fitTop, menuBox, menuKeyAction, submenuBox, type MenuKeyContext } from './menuNavigation';

const menu = (enabled: boolean[], focused: number, more: Partial<MenuKeyContext> = {}): MenuKeyContext => ({
  enabled,
  focused,
  hasSubmenu: false,
  isSubmenu: false,
  labels: enabled.map(() => ''),
  ...more,
});

describe('keys in an open menu', () => {
  // Entries 1 and 3 are disabled.
  const entries = [true, false, true, false, true];
  test.each([
    ['ArrowDown from the menu itself goes to the first entry', 'ArrowDown', menu(entries, -1), { type: 'focus', index: 0 }],
    ['ArrowUp from the menu itself goes to the last entry', 'ArrowUp', menu(entries, -1), { type: 'focus', index: 4 }],
    ['ArrowDown steps over a disabled entry', 'ArrowDown', menu(entries, 0), { type: 'focus', index: 2 }],
    ['ArrowUp steps over a disabled entry', 'ArrowUp', menu(entries, 4), { type: 'focus', index: 2 }],
    ['ArrowDown on the last entry stays there', 'ArrowDown', menu(entries, 4), null],
    ['ArrowUp on the first entry stays there', 'ArrowUp', menu(entries, 0), null],
    ['Home goes to the first enabled entry', 'Home', menu([false, true, true], 2), { type: 'focus', index: 1 }],
    ['End goes to the last enabled entry', 'End', menu([true, true, false], 0), { type: 'focus', index: 1 }],
    ['no enabled entry: the arrows do nothing', 'ArrowDown', menu([false, false], -1), null],
    ['Enter acts on the focused entry', 'Enter', menu(entries, 2), { type: 'activate' }],
    ['Space acts on the focused entry', ' ', menu(entries, 2), { type: 'activate' }],
    ['Enter on the menu itself does nothing', 'Enter', menu(entries, -1), null],
    ['Enter on a submenu entry opens it', 'Enter', menu(entries, 2, { hasSubmenu: true }), { type: 'openSubmenu' }],
    ['ArrowRight on a submenu entry opens it', 'ArrowRight', menu(entries, 2, { hasSubmenu: true }), { type: 'openSubmenu' }],
    ['ArrowRight on a plain entry does nothing', 'ArrowRight', menu(entries, 2), null],
    ['ArrowLeft in a submenu closes it', 'ArrowLeft', menu(entries, 0, { isSubmenu: true }), { type: 'closeLevel' }],
    ['ArrowLeft in the first menu does nothing', 'ArrowLeft', menu(entries, 0), null],
    ['Escape closes one level', 'Escape', menu(entries, 0, { isSubmenu: true }), { type: 'closeLevel' }],
    ['Tab closes every menu', 'Tab', menu(entries, 0, { isSubmenu: true }), { type: 'closeAll' }],
    ['a letter no label starts with is left alone', 'q', menu(entries, 0), null],
  ])('%s', (_case, key, context, expected) => {
    expect(menuKeyAction(key, context)).toEqual(expected);
  });
});

describe('a letter in an open menu', () => {
  const labels = ['Ajouter aux favoris', '/travel', 'Autre position', 'Nom', 'Autre position', 'Éditer'];
  const enabled = [true, false, true, true, true, true];
  test.each([
    ['from the menu itself, the first entry it starts', 'a', -1, 0],
    ['the next entry after the focused one, in either case', 'A', 0, 2],
    ['going round past the last entry', 'a', 4, 0],
    ['a disabled entry is passed over', '/', 0, null],
    ['a letter with an accent matches it', 'é', 0, 5],
    ['a letter no label starts with', 'z', 0, null],
  ])('%s', (_case, key, focused, expected) => {
    const action = menuKeyAction(key, { enabled, focused, hasSubmenu: false, isSubmenu: false, labels });
    expect(action).toEqual(expected === null ? null : { type: 'focus', index: expected });
  });
});

describe('a menu frame inside the window', () => {
  test.each([
    ['fits below the point: stays at it', 40, 100, 220, 40],
    ['runs past the bottom: slid up to end 2 px above it', 150, 100, 220, 118],
    ['taller than the window: from 2 px below its top', 10, 300, 150, 2],
  ])('%s', (_case, top, height, windowHeight, expected) => {
    expect(fitTop(top, height, windowHeight)).toBe(expected);
  });

  test('a menu is as wide as the window allows and never taller than it less its edges', () => {
    expect(menuBox({ x: 30, y: 200 }, 100, { width: 200, height: 150 })).toEqual({ left: 30, top: 48, width: 184, maxHeight: 146 });
    expect(menuBox({ x: 30, y: 20 }, 100, { width: 640, height: 400 })).toEqual({ left: 30, top: 20, width: 210, maxHeight: 396 });
  });

  test.each([
    // A menu on the left of a wide window: the submenu goes right of it, clear of it.
    ['room on the right', { left: 10, right: 220 }, 640, { left: 220, width: 210 }],
    // The same menu at the window's right side: the submenu goes left of it, clear of it.
    ['room on the left only', { left: 420, right: 630 }, 640, { left: 210, width: 210 }],
    // A narrow window: over its menu, ending at the window's right edge.
    ['no room on either side', { left: 8, right: 292 }, 300, { left: 88, width: 210 }],
  ])('a submenu with %s', (_case, frame, windowWidth, expected) => {
    const entry = { left: frame.left + 4, right: frame.right - 4, top: 50 };
    const box = submenuBox(frame, entry, 120, { width: windowWidth, height: 400 });
    expect({ left: box.left, width: box.width }).toEqual(expected);
    expect(box.left).toBeGreaterThanOrEqual(2);
    expect(box.left + box.width).toBeLessThanOrEqual(windowWidth - 2);
    expect(box.top).toBe(50);
  });
});
