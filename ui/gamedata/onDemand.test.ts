import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { describe, expect, test } from 'vitest';
import { lazyList, madeOnDemand } from './onDemand';

function counted(length: number) {
  const made: number[] = [];
  const list = lazyList(length, (position) => {
    made.push(position);
    return { position };
  });
  return { list, made };
}

const plain = Array.from({ length: 4 }, (_, position) => ({ position }));

describe('a list made on demand', () => {
  test.each<[string, (list: readonly { position: number }[]) => unknown]>([
    ['its length', (list) => list.length],
    ['an element', (list) => list[2]],
    ['a read past the end', (list) => list[4]],
    ['a key that only looks like an index', (list) => (list as unknown as Record<string, unknown>)['01']],
    ['a negative index', (list) => (list as unknown as Record<string, unknown>)['-1']],
    ['being an array', (list) => Array.isArray(list)],
    ['holding an index', (list) => [0 in list, 3 in list, 4 in list]],
    ['map', (list) => list.map((item) => item.position * 2)],
    ['filter', (list) => list.filter((item) => item.position % 2 === 1)],
    ['slice', (list) => list.slice(1, 3)],
    ['spreading', (list) => [...list]],
    ['for of', (list) => {
      const seen: number[] = [];
      for (const item of list) seen.push(item.position);
      return seen;
    }],
    ['find and findIndex', (list) => [list.find((item) => item.position === 3), list.findIndex((item) => item.position === 2)]],
    ['at', (list) => [list.at(-1), list.at(0)]],
    ['concat', (list) => list.concat([{ position: 9 }])],
    ['its keys', (list) => Object.keys(list)],
    ['JSON', (list) => JSON.stringify(list)],
  ])('answers %s as an array does', (_, read) => {
    expect(read(counted(4).list)).toEqual(read(plain));
  });

  test('makes only the elements read', () => {
    const { list, made } = counted(10_000);
    expect(list.slice(0, 3)).toHaveLength(3);
    expect(list[9_999]).toEqual({ position: 9_999 });
    expect(made).toEqual([0, 1, 2, 9_999]);
  });

  test.each<[string, (list: { position: number }[]) => unknown]>([
    ['an element written', (list) => (list[0] = { position: 5 })],
    ['an element pushed', (list) => list.push({ position: 5 })],
    ['its length changed', (list) => (list.length = 0)],
    ['an element deleted', (list) => delete list[0]],
  ])('refuses %s', (_, change) => {
    const { list } = counted(2);
    expect(() => change(list as { position: number }[])).toThrow(TypeError);
    expect(list.map((item) => item.position)).toEqual([0, 1]);
  });

  test('an empty list is an empty array', () => {
    expect(counted(0).list).toEqual([]);
  });
});

/** A full collection; the flag is set once for this worker. */
function collector(): () => void {
  setFlagsFromString('--expose-gc');
  return runInNewContext('gc') as () => void;
}

describe('values made on demand', () => {
  test('gives the same object while it is held, and makes each position once for it', () => {
    let makes = 0;
    const at = madeOnDemand((position) => ({ position, serial: ++makes }));
    const held = [at(1), at(2)];
    expect(at(1)).toBe(held[0]);
    expect(at(2)).toBe(held[1]);
    expect(makes).toBe(2);
  });

  test('lets go of what nobody holds, and makes it anew when asked again', async () => {
    const collect = collector();
    let makes = 0;
    const at = madeOnDemand((position) => ({ position, serial: ++makes }));
    const kept = at(1);
    at(2);
    // Weak references hold their object until the current task ends.
    await new Promise((next) => setTimeout(next, 0));
    collect();
    expect(at(2).serial).toBe(3);
    expect(at(1)).toBe(kept);
  });
});
