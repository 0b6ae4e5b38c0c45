import { describe, expect, test } from 'vitest';
import type { CatalogNpc, MapPosition } from './catalog';
import { buildIndex } from './catalogIndex';
import { npcsWithId } from './npcTable';
import { catalogOf, names, position } from './testing/fixtures';

const INT32_MIN = -(2 ** 31);
const INT32_MAX = 2 ** 31 - 1;

function npcWith(id: number, at: Partial<MapPosition> = {}): CatalogNpc {
  return { id, names: names(`Pnj ${id}`), positions: [position(1, 2, at)] };
}

describe('numbers kept exactly', () => {
  test.each<[string, CatalogNpc]>([
    ['the 32-bit bounds', npcWith(INT32_MAX, { x: INT32_MIN, y: INT32_MAX, mapId: INT32_MAX, worldMap: INT32_MIN })],
    ['an id past 32 bits', npcWith(Number.MAX_SAFE_INTEGER)],
    ['a map id past 32 bits', npcWith(7, { mapId: 2 ** 40 })],
    ['coordinates just past 32 bits', npcWith(7, { x: INT32_MIN - 1, y: INT32_MAX + 1 })],
    ['a world map at the safe integers’ end', npcWith(7, { worldMap: -Number.MAX_SAFE_INTEGER })],
  ])('an NPC with %s reads back as it was', (_, npc) => {
    const index = buildIndex(catalogOf({ npcs: [npcWith(3), npc] }));
    expect(index.npcs.map((entry) => entry.npc)).toEqual([npcWith(3), npc]);
    expect(index.npcs[1].positions[0]).toMatchObject({ x: npc.positions[0].x, y: npc.positions[0].y, worldMap: npc.positions[0].worldMap });
  });
});

describe('names', () => {
  test('each distinct name is held once, however many NPCs and languages share it', () => {
    const index = buildIndex(
      catalogOf({
        npcs: [
          { id: 1, names: names('Garde'), positions: [] },
          { id: 2, names: names('Garde', { en: 'Guard' }), positions: [] },
          { id: 3, names: names('Guard', { pt: '' }), positions: [] },
        ],
      }),
    );
    expect([...index.npcTable.texts].sort()).toEqual(['', 'Garde', 'Guard']);
    expect(index.npcs.map((entry) => entry.npc.names)).toEqual([names('Garde'), names('Garde', { en: 'Guard' }), names('Guard', { pt: '' })]);
  });
});

describe('npcsWithId', () => {
  const index = buildIndex(catalogOf({ npcs: [npcWith(40), npcWith(5), npcWith(40), npcWith(12), npcWith(40)] }));

  test.each<[number, number[]]>([
    [40, [0, 2, 4]],
    [5, [1]],
    [12, [3]],
    [6, []],
    [1, []],
    [41, []],
  ])('id %i is at catalog positions %j', (id, positions) => {
    expect(npcsWithId(index.npcTable, id)).toEqual(positions);
  });

  test('an empty table holds no id', () => {
    expect(npcsWithId(buildIndex(catalogOf({})).npcTable, 1)).toEqual([]);
  });
});
