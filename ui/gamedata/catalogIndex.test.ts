import { describe, expect, test } from 'vitest';
import type { CatalogArea, CatalogSubArea, MapPosition } from './catalog';
import {
  adviseForCoordinates,
  adviseForCorrection,
  buildIndex,
  startIndexBuild,
  zaapAt,
  type CatalogIndex,
  type PickerPoint,
} from './catalogIndex';
import { catalogOf, names, subArea } from './testing/fixtures';

function zaap(x: number, y: number, mapId: number, subAreaId: number, worldMap = 1): MapPosition {
  return { x, y, mapId, worldMap, subAreaId };
}

const areas: CatalogArea[] = [
  { id: 1, name: names('Bonta') },
  { id: 2, name: names('Amakna') },
  { id: 3, name: names('Frigost') },
  { id: 4, name: names('Écaflip') },
];
const subAreas: CatalogSubArea[] = [
  subArea(11, 1, 'Zèbre'),
  subArea(21, 2, 'Village'),
  subArea(22, 2, 'Château'),
  subArea(23, 2, 'Champs', 201),
  subArea(24, 2, 'Lande', 999),
  subArea(31, 3, 'Port'),
  subArea(32, 3, 'Glacier'),
  subArea(41, 4, 'Cirque'),
];
/** World 1 holds three zaaps, world 2 two, world 5 none. */
const zaaps: MapPosition[] = [
  zaap(10, 0, 101, 11),
  zaap(0, 0, 102, 21),
  zaap(0, 10, 103, 22),
  zaap(100, 100, 201, 31, 2),
  zaap(50, 50, 202, 41, 2),
];

function worldIndex(): CatalogIndex {
  return buildIndex(catalogOf({ zaaps, subAreas, areas }));
}

const mapIdOf = (found: { mapId: number } | null) => found?.mapId ?? null;

describe('buildIndex zaaps', () => {
  test('sorts zaaps by French area name, then sub-area name', () => {
    expect(worldIndex().zaaps.map((z) => z.mapId)).toEqual([103, 102, 101, 202, 201]);
  });

  test('keeps catalog order among zaaps with equal names', () => {
    const index = buildIndex(
      catalogOf({ zaaps: [zaap(3, 3, 3, 21), zaap(1, 1, 1, 21), zaap(2, 2, 2, 21)], subAreas, areas }),
    );
    expect(index.zaaps.map((z) => z.mapId)).toEqual([3, 1, 2]);
  });

  test('resolves each zaap to its zone, and an unknown sub-area to empty names', () => {
    const index = buildIndex(catalogOf({ zaaps: [zaap(0, 0, 102, 21), zaap(9, 9, 900, 77)], subAreas, areas }));
    const [unknown, known] = index.zaaps;
    expect(known).toMatchObject({ areaId: 2, subArea: { fr: 'Village' }, area: { fr: 'Amakna' } });
    expect(unknown).toMatchObject({ mapId: 900, areaId: null, subArea: { fr: '', pt: '' }, area: { fr: '' } });
  });

  test('gives a sub-area whose area is unknown empty area names', () => {
    const index = buildIndex(catalogOf({ zaaps: [zaap(0, 0, 1, 5)], subAreas: [subArea(5, 404, 'Orpheline')], areas }));
    expect(index.zaaps[0]).toMatchObject({ areaId: 404, subArea: { fr: 'Orpheline' }, area: { fr: '' } });
  });

  test('resolves a duplicated sub-area id to its later record', () => {
    const index = buildIndex(
      catalogOf({ zaaps: [zaap(0, 0, 1, 21)], subAreas: [subArea(21, 1, 'Ancien'), subArea(21, 2, 'Nouveau')], areas }),
    );
    expect(index.zaaps[0]).toMatchObject({ areaId: 2, subArea: { fr: 'Nouveau' }, area: { fr: 'Amakna' } });
  });

  test('gives each zaap entry a place pointing at itself and a folded search key', () => {
    const entry = worldIndex().zaapEntries.find((e) => e.zaap.mapId === 103);
    expect(entry?.place).toEqual({
      x: 0,
      y: 10,
      worldMap: 1,
      subAreaId: 22,
      areaId: 2,
      subArea: names('Château'),
      area: names('Amakna'),
      zaap: { x: 0, y: 10 },
    });
    expect(entry?.searchKey).toBe('zaap chateau chateau chateau chateau chateau amakna amakna amakna amakna amakna');
  });

  test('zaapAt finds the later zaap in sort order when two world maps share x and y', () => {
    const index = buildIndex(
      catalogOf({ zaaps: [zaap(7, 7, 701, 21), zaap(7, 7, 702, 11, 2), zaap(7, 7, 703, 31, 3)], subAreas, areas }),
    );
    // Sorted: Amakna (701), Bonta (702), Frigost (703).
    expect(mapIdOf(zaapAt(index, { x: 7, y: 7 }))).toBe(703);
    expect(zaapAt(index, { x: 7, y: 8 })).toBeNull();
  });
});

describe('picker', () => {
  test('main world map is the one with most zaaps, the first in zaap order on a tie', () => {
    expect(worldIndex().picker.mainWorldMap).toBe(1);
    const tied = buildIndex(catalogOf({ zaaps: [zaap(0, 0, 1, 11, 8), zaap(0, 0, 2, 21, 9)], subAreas, areas }));
    // Amakna (world 9) sorts before Bonta (world 8).
    expect(tied.picker.mainWorldMap).toBe(9);
  });

  test.each<[string, PickerPoint, number | null]>([
    ['a world map with zaaps', { x: 0, y: 0, worldMap: 2 }, 2],
    ['a point without world map', { x: 0, y: 0 }, 1],
    ['a world map without zaaps, through the area id', { x: 0, y: 0, worldMap: 5, areaId: 3 }, 2],
    ['a world map without zaaps, through the sub-area', { x: 0, y: 0, worldMap: 5, subAreaId: 32 }, 2],
    ['an area id that wins over the sub-area', { x: 0, y: 0, worldMap: 5, areaId: 2, subAreaId: 32 }, 1],
    ['a null area id that counts as absent', { x: 0, y: 0, worldMap: 5, areaId: null, subAreaId: 32 }, 2],
    ['a world map without zaaps in an unknown sub-area', { x: 0, y: 0, worldMap: 5, subAreaId: 77 }, null],
    ['a world map without zaaps and no zone', { x: 0, y: 0, worldMap: 5 }, null],
    ['no world map in an unknown sub-area falls back to the main world map', { x: 0, y: 0, subAreaId: 77 }, 1],
    ['an area without any zaap', { x: 0, y: 0, areaId: 404 }, null],
  ])('worldOf %s', (_, point, world) => {
    expect(worldIndex().picker.worldOf(point)).toBe(world);
  });

  test('pool lists the zaaps of the world map in zaap order', () => {
    const index = worldIndex();
    expect(index.picker.pool({ x: 0, y: 0, worldMap: 2 }).map((z) => z.mapId)).toEqual([202, 201]);
    expect(index.picker.pool({ x: 0, y: 0, worldMap: 5 })).toEqual([]);
  });

  test.each<[string, PickerPoint, number | null]>([
    ['the nearest zaap of the pool', { x: 9, y: 1, worldMap: 1 }, 101],
    ['the sub-area zaap over a nearer one, even on another world map', { x: 0, y: 1, worldMap: 1, subAreaId: 23 }, 201],
    ['the nearest zaap when the sub-area names a missing zaap', { x: 0, y: 1, worldMap: 1, subAreaId: 24 }, 102],
    ['the nearest zaap of the area world for a world map without zaaps', { x: 60, y: 60, worldMap: 5, subAreaId: 32 }, 202],
    ['nothing on a world map without zaaps in an unknown sub-area', { x: 0, y: 0, worldMap: 5, subAreaId: 77 }, null],
    ['on equal distance, the area that sorts first', { x: 5, y: 0, worldMap: 1 }, 102],
    ['on equal distance and area, the sub-area that sorts first', { x: 0, y: 5, worldMap: 1 }, 103],
  ])('pick gives %s', (_, point, mapId) => {
    expect(mapIdOf(worldIndex().picker.pick(point))).toBe(mapId);
  });

  test('a sub-area zaap map id shared by two zaaps resolves to the later one in zaap order', () => {
    const index = buildIndex(
      catalogOf({ zaaps: [zaap(1, 1, 201, 31, 2), zaap(2, 2, 201, 21, 1)], subAreas, areas }),
    );
    // Sorted: Amakna (at 2,2) before Frigost (at 1,1).
    expect(index.picker.pick({ x: 0, y: 0, subAreaId: 23 })).toMatchObject({ x: 1, y: 1 });
  });

  test('an area spread over two world maps belongs to the world of its first zaap in zaap order', () => {
    const index = buildIndex(
      catalogOf({ zaaps: [zaap(0, 0, 1, 21, 7), zaap(0, 0, 2, 22, 6), zaap(0, 0, 3, 11, 6)], subAreas, areas }),
    );
    // Amakna's sub-areas sort Château (world 6) before Village (world 7).
    expect(index.picker.worldOf({ x: 0, y: 0, worldMap: 5, areaId: 2 })).toBe(6);
  });

  test('pick keeps catalog order between zaaps equal in distance and names', () => {
    const index = buildIndex(catalogOf({ zaaps: [zaap(2, 0, 1, 21), zaap(-2, 0, 2, 21)], subAreas, areas }));
    expect(mapIdOf(index.picker.pick({ x: 0, y: 0 }))).toBe(1);
  });

  test('a catalog without zaaps advises nothing anywhere', () => {
    const index = buildIndex(
      catalogOf({
        npcs: [{ id: 1, names: names('Pnj'), positions: [zaap(0, 0, 1, 23), zaap(3, 3, 2, 21, 5)] }],
        subAreas,
        areas,
      }),
    );
    expect(index.picker.mainWorldMap).toBeNull();
    expect(index.npcs[0].positions.map((p) => p.zaap)).toEqual([null, null]);
    expect(adviseForCoordinates(index, 0, 0)).toBeNull();
  });
});

describe('buildIndex NPCs', () => {
  const npc = {
    id: 42,
    names: names('Maître Bolet', { en: 'Master Bolet', pt: '' }),
    positions: [zaap(0, 1, 9001, 23), zaap(60, 60, 9002, 32, 5), zaap(1, 9, 9003, 77, 5)],
  };

  test('resolves each position to a place with its zone and advised zaap', () => {
    const index = buildIndex(catalogOf({ npcs: [npc], zaaps, subAreas, areas }));
    expect(index.npcs[0].npc).toEqual(npc);
    expect(index.npcs[0].positions).toEqual([
      { x: 0, y: 1, worldMap: 1, subAreaId: 23, areaId: 2, subArea: names('Champs'), area: names('Amakna'), zaap: { x: 100, y: 100 } },
      { x: 60, y: 60, worldMap: 5, subAreaId: 32, areaId: 3, subArea: names('Glacier'), area: names('Frigost'), zaap: { x: 50, y: 50 } },
      {
        x: 1,
        y: 9,
        worldMap: 5,
        subAreaId: 77,
        areaId: null,
        subArea: names('', { en: '', de: '', es: '', pt: '' }),
        area: names('', { en: '', de: '', es: '', pt: '' }),
        zaap: null,
      },
    ]);
  });

  test('search key holds id, names and each zone text once, folded', () => {
    const index = buildIndex(
      catalogOf({
        npcs: [{ ...npc, positions: [zaap(0, 1, 1, 21), zaap(0, 2, 2, 22), zaap(0, 3, 3, 21)] }],
        subAreas,
        areas,
      }),
    );
    expect(index.npcs[0].searchKey).toBe('42 maitre bolet master bolet maitre bolet maitre bolet village amakna chateau');
  });

  test('keeps catalog order and the version', () => {
    const index = buildIndex(
      catalogOf({
        version: 'v9',
        npcs: [
          { id: 3, names: names('Zed'), positions: [] },
          { id: 1, names: names('Abel'), positions: [] },
        ],
      }),
    );
    expect(index.version).toBe('v9');
    expect(index.npcs.map((e) => e.npc.id)).toEqual([3, 1]);
    expect(index.npcs[0].positions).toEqual([]);
  });
});

describe('advice for points outside the catalog', () => {
  test.each<[string, number, number, { x: number; y: number } | null]>([
    ['nearest on the main world map', 9, 1, { x: 10, y: 0 }],
    ['never a zaap of another world map', 99, 0, { x: 10, y: 0 }],
    ['first in zaap order on a tie', 9, 9, { x: 0, y: 10 }],
  ])('adviseForCoordinates gives the %s', (_, x, y, advised) => {
    expect(adviseForCoordinates(worldIndex(), x, y)).toEqual(advised);
  });

  test.each<[string, Parameters<typeof adviseForCorrection>[1], { x: number; y: number } | null]>([
    ['no origin: the main world map', null, { x: 10, y: 0 }],
    ['an origin on another world map: that world', { x: 0, y: 0, worldMap: 2, subAreaId: 31, areaId: 3, zaap: null }, { x: 50, y: 50 }],
    ['an origin whose sub-area has its own zaap: never that zaap', { x: 0, y: 0, worldMap: 1, subAreaId: 23, areaId: 2, zaap: null }, { x: 10, y: 0 }],
    ['an origin on a world map without zaaps: the world of its area', { x: 0, y: 0, worldMap: 5, areaId: 3, zaap: null }, { x: 50, y: 50 }],
    ['an origin on a world map without zaaps in an unknown zone: nothing', { x: 0, y: 0, worldMap: 5, areaId: null, zaap: null }, null],
    ['an origin with only coordinates: the main world map', { x: 0, y: 0, zaap: null }, { x: 10, y: 0 }],
  ])('adviseForCorrection with %s', (_, origin, advised) => {
    expect(adviseForCorrection(worldIndex(), origin, 12, 2)).toEqual(advised);
  });
});

describe('startIndexBuild', () => {
  // The picker's functions are made anew with each index; what they work from is compared.
  const comparable = (index: CatalogIndex) => ({ ...index, picker: { ...index.picker, worldOf: 0, pool: 0, pick: 0 } });
  const npcs = Array.from({ length: 48 }, (_, i) => ({
    id: 100 + i,
    names: names(`Pnj ${i}`),
    positions: i % 3 === 0 ? [] : [zaap(i, -i, 5000 + i, 21 + (i % 4))],
  }));
  const catalog = catalogOf({ zaaps, subAreas, areas, npcs: [...npcs, { ...npcs[5], names: names('Doublon') }] });

  test.each([1, 7, 16, 1000])('built in slices of about %i entries, the whole index equals the one built at once', (perSlice) => {
    const build = startIndexBuild(catalog);
    let whole: CatalogIndex | null = null;
    let calls = 0;
    while (whole === null) {
      let asked = 0;
      whole = build.advance(() => ++asked < perSlice);
      calls++;
      expect(calls).toBeLessThan(100);
    }
    expect(comparable(whole)).toEqual(comparable(buildIndex(catalog)));
    expect(whole.complete).toBe(true);
    expect(build.advance(() => true)).toBe(whole);
  });

  test('the first index holds every zaap but only the NPCs asked for, duplicates included, as the whole one holds them', () => {
    const build = startIndexBuild(catalog);
    const first = build.first(new Set([105, 110, 999]));
    expect(first.complete).toBe(false);
    expect(first.npcs.map((entry) => [entry.npc.id, entry.npc.names.fr])).toEqual([
      [105, 'Pnj 5'],
      [110, 'Pnj 10'],
      [105, 'Doublon'],
    ]);
    expect(first.zaapEntries).toEqual(buildIndex(catalog).zaapEntries);
    const whole = build.advance(() => true) as CatalogIndex;
    expect(first.npcs).toEqual([whole.npcs[5], whole.npcs[10], whole.npcs[48]]);
    expect(comparable(whole)).toEqual(comparable(buildIndex(catalog)));
  });

  test('the index keeps its own copy: the catalog changed after the build changes nothing', () => {
    const own = structuredClone(catalog);
    const build = startIndexBuild(own);
    build.first(new Set([101]));
    const whole = build.advance(() => true) as CatalogIndex;
    for (const npc of own.npcs) {
      npc.id = 1;
      npc.names.fr = 'Changé';
      for (const position of npc.positions) position.x = 999;
    }
    own.npcs.length = 0;
    expect(comparable(whole)).toEqual(comparable(buildIndex(catalog)));
  });

  test('a catalog without NPCs is whole at the first step', () => {
    const build = startIndexBuild(catalogOf({ zaaps, subAreas, areas }));
    expect(build.first(new Set([1])).npcs).toEqual([]);
    expect(build.advance(() => false)?.complete).toBe(true);
  });
});
