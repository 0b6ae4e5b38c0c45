import { describe, expect, test } from 'vitest';
import { buildIndex } from '../gamedata/catalogIndex';
import type { Language } from '../settings/language';
import { messagesFor } from '../settings/messages';
import { buildItems, type ListItem } from './items';
import { catalog, cell, custom, names, NO_NAMES, settingsWith, WORLD_INDEX } from './testing/fixture';
import { advisedZaapOf, listWorld, ownZaapChoice, worldName, zaapName, zaapsByDistance } from './zaaps';

describe('zaapName', () => {
  test.each<[string, { x: number; y: number } | null, Language, string]>([
    ['a zaap in French', { x: 5, y: -18 }, 'fr', 'Cité d’Astrub'],
    ['a zaap in English', { x: 5, y: -18 }, 'en', 'Astrub City'],
    ['a cell where no zaap stands', { x: 4, y: -16 }, 'fr', 'Zaap'],
    ['no zaap at all', null, 'fr', 'Zaap'],
  ])('%s', (_, zaap, lang, expected) => {
    expect(zaapName(WORLD_INDEX, zaap, lang)).toBe(expected);
  });

  test('a zaap whose sub-area has no name is called Zaap', () => {
    const base = buildIndex(
      catalog({ zaaps: [cell(1, 1, 3, 1, 70)], subAreas: [{ id: 3, areaId: 1, zaapMapId: null, name: NO_NAMES }] }),
    );
    expect(zaapName(base, { x: 1, y: 1 }, 'de')).toBe('Zaap');
  });
});

describe('zaapsByDistance', () => {
  // Same area, so the index orders them by French sub-area name: Alpha, Beta, Gamma, Delta's world apart.
  const base = buildIndex(
    catalog({
      areas: [{ id: 1, name: names('Plaine') }],
      subAreas: [
        { id: 1, areaId: 1, zaapMapId: null, name: names('Alpha', { en: 'Zulu' }) },
        { id: 2, areaId: 1, zaapMapId: null, name: names('Beta', { en: 'Yankee' }) },
        { id: 3, areaId: 1, zaapMapId: null, name: names('Gamma') },
        { id: 4, areaId: 1, zaapMapId: null, name: names('Delta') },
      ],
      zaaps: [cell(1, 0, 1, 1, 61), cell(-1, 0, 2, 1, 62), cell(0, -3, 3, 1, 63), cell(0, 1, 4, 2, 64)],
    }),
  );
  const described = (list: ReturnType<typeof zaapsByDistance>, lang: Language) =>
    list.map(({ zaap, distance }) => `${zaapName(base, zaap, lang)} ${distance}`);

  test.each<[Language, string[]]>([
    ['fr', ['Alpha 1', 'Beta 1', 'Gamma 3']],
    ['en', ['Yankee 1', 'Zulu 1', 'Gamma 3']],
  ])('nearest first, equal distances by name in %s', (lang, expected) => {
    expect(described(zaapsByDistance(base, { x: 0, y: 0 }, 1, lang), lang)).toEqual(expected);
  });

  test('with others, lists the zaaps of every other world map', () => {
    expect(described(zaapsByDistance(base, { x: 0, y: 0 }, 1, 'fr', true), 'fr')).toEqual(['Delta 1']);
  });

  test('a world map without zaaps lists none, and its others are all zaaps', () => {
    expect(zaapsByDistance(base, { x: 0, y: 0 }, 9, 'fr')).toEqual([]);
    expect(zaapsByDistance(base, { x: 0, y: 0 }, null, 'fr', true)).toHaveLength(4);
  });

  test('zaaps with equal names and distances keep the index order', () => {
    const twins = buildIndex(
      catalog({
        subAreas: [
          { id: 1, areaId: 1, zaapMapId: null, name: names('A', { en: 'Same' }) },
          { id: 2, areaId: 1, zaapMapId: null, name: names('B', { en: 'Same' }) },
        ],
        zaaps: [cell(0, 2, 2, 1, 72), cell(0, -2, 1, 1, 71)],
      }),
    );
    expect(zaapsByDistance(twins, { x: 0, y: 0 }, 1, 'en').map(({ zaap }) => zaap.mapId)).toEqual([71, 72]);
  });
});

describe('worldName', () => {
  const base = buildIndex(
    catalog({
      areas: [
        { id: 1, name: names('Aaa', { en: 'Zed' }) },
        { id: 2, name: names('Bbb', { en: 'Abc' }) },
        { id: 3, name: names('Ccc') },
      ],
      subAreas: [
        { id: 1, areaId: 1, zaapMapId: null, name: names('s1') },
        { id: 2, areaId: 2, zaapMapId: null, name: names('s2') },
        { id: 3, areaId: 3, zaapMapId: null, name: names('s3') },
      ],
      zaaps: [
        cell(0, 0, 1, 1, 1), cell(1, 0, 2, 1, 2),
        cell(0, 0, 1, 2, 3), cell(1, 0, 3, 2, 4), cell(2, 0, 3, 2, 5),
        cell(0, 0, 99, 3, 6),
      ],
    }),
  );

  test.each<[number, Language, string]>([
    [2, 'fr', 'Ccc'],
    [1, 'fr', 'Aaa'],
    [1, 'en', 'Zed'],
    [3, 'fr', 'Monde 3'],
    [3, 'en', 'World 3'],
    [3, 'de', 'Welt 3'],
    [3, 'es', 'Mundo 3'],
    [8, 'fr', 'Monde 8'],
  ])('world map %i in %s is %j', (world, lang, expected) => {
    expect(worldName(base, world, lang, messagesFor(lang))).toBe(expected);
  });
});

describe('listWorld', () => {
  const items = buildItems(WORLD_INDEX, settingsWith(), 'fr');
  const farNpc = items.byId.get(121) as ListItem;
  const nearNpc = items.byId.get(7) as ListItem;

  test.each([
    ['a known zaap decides over the place', nearNpc.origin, { x: -78, y: -41 }, 2],
    ['an unknown zaap falls back to the place', farNpc.origin, { x: 1, y: 1 }, 2],
    ['the place when no zaap is given', farNpc.origin, null, 2],
    ['the main world map without either', null, null, 1],
    ['a bare point lies on the main world map', { x: -70, y: -40, zaap: null }, null, 1],
    ['a world map without zaaps in an unknown sub-area has none', { x: 0, y: 0, worldMap: 7, subAreaId: 99, zaap: null }, null, null],
  ])('%s', (_, place, zaap, expected) => {
    expect(listWorld(WORLD_INDEX, place, zaap)).toBe(expected);
  });
});

describe('advised zaap and own choice', () => {
  const settings = settingsWith({
    customs: [custom('c1', 'Forge', 6, -5, { x: -2, y: 0 }), custom('c2', 'Four', 6, -5)],
    fixes: { '7': { x: 6, y: -6 } },
    zaapFor: { '7': { x: -2, y: 0 } },
  });
  const items = buildItems(WORLD_INDEX, settings, 'fr');
  const item = (id: number | string) => items.byId.get(id) as ListItem;

  test.each<[string, number | string, { x: number; y: number } | null, { x: number; y: number } | null]>([
    ['a corrected NPC with a choice', 7, { x: 5, y: -18 }, { x: -2, y: 0 }],
    ['an NPC without a choice', 12, { x: 7, y: -4 }, null],
    ['an NPC without a place', 130, null, null],
    ['an own position with a stored zaap', 'c1', { x: -2, y: 0 }, { x: -2, y: 0 }],
    ['an own position following the advice', 'c2', { x: 7, y: -4 }, null],
    ['a zaap', 'zaap-501', { x: 5, y: -18 }, null],
  ])('%s', (_, id, advised, own) => {
    expect(advisedZaapOf(item(id))).toEqual(advised);
    expect(ownZaapChoice(item(id), settings)).toEqual(own);
  });
});
