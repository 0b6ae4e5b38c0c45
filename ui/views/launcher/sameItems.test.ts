import { describe, expect, test } from 'vitest';
import { keepSameItems, sameData } from './sameItems';

describe('sameData', () => {
  test.each([
    ['equal nested data', { x: 1, names: { fr: 'a' }, list: [1, { y: null }] }, { list: [1, { y: null }], names: { fr: 'a' }, x: 1 }, true],
    ['a changed coordinate deep inside', { positions: [{ x: 1, y: 2 }] }, { positions: [{ x: 1, y: 3 }] }, false],
    ['a member only one side has', { x: 1, zaap: undefined }, { x: 1 }, false],
    ['an array against an object with the same keys', [7], { 0: 7 }, false],
    ['null against an empty object', null, {}, false],
    ['-0 against 0', -0, 0, false],
    ['NaN against itself', Number.NaN, Number.NaN, true],
    ['a longer list', [1, 2], [1, 2, 3], false],
  ])('%s', (_case, a, b, same) => {
    expect(sameData(a, b)).toBe(same);
    expect(sameData(b, a)).toBe(same);
  });
});

describe('keepSameItems', () => {
  const item = (id: number | string, x: number) => ({ id, name: `n${id}`, positions: [{ x, y: 0 }] });

  test('keeps the earlier object of each unchanged item, in the new order, and takes changed and new ones as they come', () => {
    const previous = [item(1, 1), item(2, 2), item('own-a', 3)];
    const next = [item('own-a', 3), item(2, 9), item(1, 1), item(4, 4)];
    const kept = keepSameItems(previous, next);
    expect(kept.map((entry) => entry.id)).toEqual(['own-a', 2, 1, 4]);
    expect(kept[0]).toBe(previous[2]);
    expect(kept[1]).toBe(next[1]);
    expect(kept[2]).toBe(previous[0]);
    expect(kept[3]).toBe(next[3]);
  });

  test('an empty earlier list gives the new items themselves', () => {
    const next = [item(1, 1)];
    expect(keepSameItems([], next)[0]).toBe(next[0]);
  });
});
