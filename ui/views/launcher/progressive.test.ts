import { describe, expect, test } from 'vitest';
import { drawInBatches, visibleTileCount } from './progressive';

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

describe('drawInBatches', () => {
  /** Frames the test ends one at a time. */
  function frames() {
    const waiting: (() => void)[] = [];
    return {
      afterFrame: () => new Promise<void>((done) => waiting.push(done)),
      async end() {
        waiting.shift()?.();
        await Promise.resolve();
        await Promise.resolve();
      },
      get pending() {
        return waiting.length;
      },
    };
  }

  test('draws a batch after each frame until the list is whole, the last batch cut to the list', async () => {
    const frame = frames();
    const counts: number[] = [];
    drawInBatches(50, 16, 16, frame.afterFrame, (count) => counts.push(count));
    expect(counts).toEqual([]);
    for (let i = 0; i < 5; i++) await frame.end();
    expect(counts).toEqual([32, 48, 50]);
    expect(frame.pending).toBe(0);
  });

  test('a stopped list draws no further batch, even one whose frame was already asked for', async () => {
    const frame = frames();
    const counts: number[] = [];
    const stop = drawInBatches(50, 16, 16, frame.afterFrame, (count) => counts.push(count));
    await frame.end();
    stop();
    await frame.end();
    expect(counts).toEqual([32]);
  });

  test('a list the first batch holds whole asks for no frame', () => {
    const frame = frames();
    drawInBatches(12, 16, 16, frame.afterFrame, () => undefined);
    expect(frame.pending).toBe(0);
  });
});
