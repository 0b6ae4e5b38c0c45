import { describe, expect, test } from 'vitest';
import { DRAG_THRESHOLD, endDrag, movePointer, pressTile, previewOrder } from './drag';
import { isFindShortcut, searchKeyAction, type KeyPress } from './keys';
import { spatialMove, tileAt, type ArrowKey, type TileRect } from './spatial';

// A 3-column grid of 60-pixel tiles with 4-pixel gaps: indices 0 1 2 / 3 4 5 / 6 7.
function gridRects(count: number, columns = 3): TileRect[] {
  return Array.from({ length: count }, (_, i) => ({
    left: (i % columns) * 64,
    top: Math.floor(i / columns) * 64,
    width: 60,
    height: 60,
  }));
}

describe('spatialMove', () => {
  const grid = gridRects(8);
  test.each<[number, ArrowKey, number]>([
    [0, 'ArrowRight', 1],
    [1, 'ArrowDown', 4],
    [4, 'ArrowUp', 1],
    [4, 'ArrowLeft', 3],
    [2, 'ArrowRight', 2], // nothing to the right of the row's end
    [0, 'ArrowUp', 0],
    [5, 'ArrowDown', 7], // no tile straight below: the nearest ahead wins
    [7, 'ArrowRight', 5], // the only tile further right is a row up
    [6, 'ArrowUp', 3],
  ])('from %i, %s selects %i', (from, key, to) => {
    expect(spatialMove(grid, from, key)).toBe(to);
  });

  test('a tile less than 2 pixels ahead does not count as ahead', () => {
    const rects = [
      { left: 0, top: 0, width: 10, height: 10 },
      { left: 1, top: 40, width: 10, height: 10 },
      { left: 40, top: 1, width: 10, height: 10 },
    ];
    expect(spatialMove(rects, 0, 'ArrowRight')).toBe(2);
    expect(spatialMove(rects, 0, 'ArrowDown')).toBe(1);
    const nudged = [rects[0], { left: 1, top: 0, width: 10, height: 10 }];
    expect(spatialMove(nudged, 0, 'ArrowRight')).toBe(0);
  });

  test('equal scores go to the first tile in list order', () => {
    const rects = [
      { left: 50, top: 0, width: 10, height: 10 },
      { left: 0, top: 50, width: 10, height: 10 },
      { left: 100, top: 50, width: 10, height: 10 },
    ];
    expect(spatialMove(rects, 0, 'ArrowDown')).toBe(1);
  });

  test('sideways offset weighs twice the forward distance', () => {
    // Straight below but far (100) beats a near one that is well to the side (30 + 2 × 40).
    const rects = [
      { left: 0, top: 0, width: 10, height: 10 },
      { left: 40, top: 30, width: 10, height: 10 },
      { left: 0, top: 100, width: 10, height: 10 },
    ];
    expect(spatialMove(rects, 0, 'ArrowDown')).toBe(2);
  });

  test('stays when the selected tile has no rectangle', () => {
    expect(spatialMove([null, ...gridRects(3)], 0, 'ArrowRight')).toBe(0);
    expect(spatialMove(gridRects(3), 5, 'ArrowLeft')).toBe(5);
  });

  test('tileAt finds the tile under a point and nothing in the gaps', () => {
    expect(tileAt(grid, 70, 70)).toBe(4);
    expect(tileAt(grid, 62, 10)).toBeNull();
  });
});

describe('drag gesture', () => {
  test('moves under the threshold change nothing, so the click still copies', () => {
    const pressed = pressTile(2, 100, 100);
    const nudged = movePointer(pressed, 100 + DRAG_THRESHOLD - 1, 100, 0);
    expect(nudged).toBe(pressed);
    expect(endDrag(nudged, true)).toEqual({ swallowClick: false, move: null });
  });

  test('past the threshold the hovered tile follows the pointer and release commits', () => {
    let gesture = pressTile(2, 100, 100);
    gesture = movePointer(gesture, 104, 105, 1); // 6.4 pixels away
    expect(gesture).toMatchObject({ moving: true, hovered: 1 });
    gesture = movePointer(gesture, 10, 10, 0);
    expect(endDrag(gesture, true)).toEqual({ swallowClick: true, move: { from: 2, to: 0 } });
  });

  test('over no tile the last hovered tile stays the target', () => {
    let gesture = movePointer(pressTile(2, 0, 0), 20, 0, 0);
    gesture = movePointer(gesture, 500, 500, null);
    expect(gesture.hovered).toBe(0);
    expect(endDrag(gesture, true).move).toEqual({ from: 2, to: 0 });
  });

  test('a cancelled drag swallows the click and moves nothing', () => {
    const gesture = movePointer(pressTile(2, 0, 0), 20, 0, 0);
    expect(endDrag(gesture, false)).toEqual({ swallowClick: true, move: null });
  });

  test('dropping back on its own place moves nothing but still swallows the click', () => {
    const gesture = movePointer(movePointer(pressTile(1, 0, 0), 20, 0, 0), 0, 0, 1);
    expect(endDrag(gesture, true)).toEqual({ swallowClick: true, move: null });
  });

  test.each([
    [2, 0, ['c', 'a', 'b']],
    [0, 2, ['b', 'c', 'a']],
    [1, 1, ['a', 'b', 'c']],
  ])('the grid previews %i moved onto %i as %j', (start, hovered, order) => {
    const gesture = { ...pressTile(start, 0, 0), hovered, moving: true };
    expect(previewOrder(['a', 'b', 'c'], gesture)).toEqual(order);
  });
});

describe('searchKeyAction', () => {
  const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({
    key, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, ...extra,
  });
  const context = { query: '', selected: 0, shownCount: 2, favoriteCount: 2 };

  test.each([
    ['ArrowDown', {}, context, { type: 'move', key: 'ArrowDown' }],
    ['Enter', {}, context, { type: 'copy', index: 0, kind: 'go' }],
    ['Enter', { shiftKey: true }, context, { type: 'copy', index: 0, kind: 'name' }],
    ['Enter', {}, { ...context, shownCount: 0 }, null],
    ['Escape', {}, { ...context, query: '  ' }, { type: 'clear' }],
    ['Escape', {}, context, null],
    ['1', {}, context, { type: 'digit', index: 0, copy: true }],
    ['3', {}, context, { type: 'digit', index: 2, copy: false }],
    ['3', {}, { ...context, query: ' ' }, null],
    ['1', { ctrlKey: true }, context, null],
    ['0', {}, context, null],
    ['a', {}, context, null],
    ['ContextMenu', {}, { ...context, selected: 1 }, { type: 'options', index: 1 }],
    ['F10', { shiftKey: true }, context, { type: 'options', index: 0 }],
    ['F10', {}, context, null],
    ['ContextMenu', {}, { ...context, shownCount: 0 }, null],
  ])('%s %j in %j gives %j', (key, extra, ctx, expected) => {
    expect(searchKeyAction(press(key, extra), ctx)).toEqual(expected);
  });

  test.each([
    ['f', true, true],
    ['F', true, true],
    ['f', false, false],
  ])('Ctrl+F: key %s with ctrl %s is the shortcut: %s', (key, ctrlKey, expected) => {
    expect(isFindShortcut(press(key, { ctrlKey }))).toBe(expected);
  });
});
