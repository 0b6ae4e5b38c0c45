import { describe, expect, test } from 'vitest';
import { visibleTileCount } from './progressive';

describe('visibleTileCount', () => {
  // Grid sizes inside the overlay's window (header bar excluded); tiles are at least 64 px with 4 px
  // gaps and 5 px of padding, so e.g. 290 px hold 4 columns of 68 px tiles.
  test.each([
    ['the default window', 290, 180, 4 * 4],
    ['the smallest window', 190, 110, 2 * 3],
    ['a tall window', 290, 600, 4 * 10],
    ['a wide window', 700, 180, 10 * 4],
    ['one column', 70, 300, 1 * 6],
    ['a grid not laid out yet', 0, 0, 1 * 2],
  ])('%s', (_, width, height, count) => {
    expect(visibleTileCount(width, height)).toBe(count);
  });

});
