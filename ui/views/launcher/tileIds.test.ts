import { describe, expect, test } from 'vitest';
import { tileOptionId } from './tileIds';

describe('tileOptionId', () => {
  const prefix = '_r_6_';
  // Own-position and zaap ids are free texts; NPC ids are numbers.
  const ids: (number | string)[] = [7, '7', -3, 'zaap-1234', 'my place', 'été\tà la mer', 'a%20b', 'a b'];

  test('gives every item its own id, and ids that hold no blank', () => {
    const made = ids.map((id) => tileOptionId(prefix, id));
    expect(new Set(made).size).toBe(ids.length);
    for (const id of made) expect(id).toMatch(/^_r_6_-\S+$/);
  });
});
