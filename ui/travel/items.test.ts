import { describe, expect, test } from 'vitest';
import { buildIndex, startIndexBuild } from '../gamedata/catalogIndex';
import { activeFavorites, npcIdsNamedBy } from '../settings/reads';
import type { Language } from '../settings/language';
import type { ItemId } from '../settings/document';
import { buildItems, itemForSettingsKey } from './items';
import { searchItems } from './search';
import { catalog, cell, custom, names, NO_NAMES, npc, settingsWith, WORLD, WORLD_INDEX } from './testing/fixture';

describe('item names', () => {
  test.each<[Language, string]>([
    ['fr', 'PNJ 9'],
    ['en', 'NPC 9'],
    ['de', 'NPC 9'],
    ['es', 'PNJ 9'],
  ])('an NPC without any name is named by the fallback message in %s', (lang, expected) => {
    expect(buildItems(WORLD_INDEX, settingsWith(), lang).byId.get(9)?.name).toBe(expected);
  });

  test.each<Language>(['fr', 'en', 'de', 'es'])('an NPC named only in Portuguese shows that name in %s', (lang) => {
    expect(buildItems(WORLD_INDEX, settingsWith(), lang).byId.get(140)?.name).toBe('Joaquim');
  });

  test.each<[Language, string]>([
    ['fr', 'Cité d’Astrub'],
    ['en', 'Astrub City'],
  ])('a zaap is named by its sub-area in %s', (lang, expected) => {
    expect(buildItems(WORLD_INDEX, settingsWith(), lang).byId.get('zaap-501')?.name).toBe(expected);
  });

  test.each([
    ['an unknown sub-area', 99, []],
    ['a sub-area without names', 5, [{ id: 5, areaId: 10, zaapMapId: null, name: NO_NAMES }]],
  ])('a zaap in %s is named Zaap', (_, subAreaId, subAreas) => {
    const base = buildIndex(catalog({ zaaps: [cell(1, 1, subAreaId, 1, 77)], subAreas }));
    expect(buildItems(base, settingsWith(), 'fr').byId.get('zaap-77')?.name).toBe('Zaap');
  });

  test('switching the language renames NPCs and zaaps', () => {
    const french = buildItems(WORLD_INDEX, settingsWith(), 'fr');
    const english = buildItems(WORLD_INDEX, settingsWith(), 'en');
    expect(english.byId.get(9)?.name).toBe('NPC 9');
    expect(french.byId.get(9)?.name).toBe('PNJ 9');
    expect(english.lang).toBe('en');
  });
});

describe('the collection', () => {
  const settings = settingsWith({ customs: [custom('c2', 'Maison', 1, 1), custom('c1', 'Atelier', 2, 2)] });
  const collection = buildItems(WORLD_INDEX, settings, 'fr');

  test('lists own positions in stored order, then NPCs in catalog order, then zaaps in index order', () => {
    expect(collection.items.map((item) => item.id)).toEqual([
      'c2', 'c1',
      7, 9, 12, 120, 121, 122, 130, 140,
      'zaap-502', 'zaap-503', 'zaap-501', 'zaap-504',
    ]);
  });

  test.each([
    [7, 'npc'],
    ['7', undefined],
    ['c1', 'position'],
    ['zaap-501', 'zaap'],
    [501, undefined],
  ])('byId keeps the type of the id: %j finds %s', (id, kind) => {
    expect(collection.byId.get(id)?.kind).toBe(kind);
  });

  test('NPC and zaap items carry the fixed look; own positions their stored one', () => {
    expect(collection.byId.get(7)).toMatchObject({ icon: 'orb', color: '#efb504' });
    expect(collection.byId.get('zaap-501')).toMatchObject({ icon: 'zaap', color: '#efb504' });
    expect(collection.byId.get('c1')).toMatchObject({ icon: 'house', color: '#007fdb', name: 'Atelier' });
  });

  test('an NPC without positions has no origin; a zaap is its own origin with its own zaap', () => {
    expect(collection.byId.get(130)).toMatchObject({ positions: [], origin: null });
    const zaap = collection.byId.get('zaap-501');
    expect(zaap?.origin).toBe(zaap?.positions[0]);
    expect(zaap?.origin?.zaap).toEqual({ x: 5, y: -18 });
  });

  test('a rebuild after a settings change reuses the uncorrected NPC and zaap items whole', () => {
    const again = buildItems(WORLD_INDEX, settingsWith({ antiLag: 4, fixes: { '12': { x: 0, y: 0 } } }), 'fr');
    expect(again.byId.get(7)).toBe(collection.byId.get(7));
    expect(again.byId.get('zaap-501')).toBe(collection.byId.get('zaap-501'));
    expect(again.byId.get(12)).not.toBe(collection.byId.get(12));
  });
});

describe('corrections', () => {
  test('a fix moves the first position and keeps the zone, the other positions and the search key', () => {
    const plain = buildItems(WORLD_INDEX, settingsWith(), 'fr').byId.get(7);
    const fixed = buildItems(WORLD_INDEX, settingsWith({ fixes: { '7': { x: 6, y: -6 } } }), 'fr').byId.get(7);
    expect(fixed?.positions[0]).toMatchObject({ x: 6, y: -6, subAreaId: 1, areaId: 10, worldMap: 1 });
    // The sub-area's own zaap no longer applies: the nearest zaap of the area's world wins.
    expect(fixed?.positions[0].zaap).toEqual({ x: 7, y: -4 });
    expect(fixed?.positions.slice(1)).toEqual(plain?.positions.slice(1));
    expect(fixed?.searchKey).toBe(plain?.searchKey);
    expect(fixed?.origin).toBe(plain?.origin);
  });

  test('a fix on an NPC without positions gives it one bare place advised on the main world map', () => {
    const fixed = buildItems(WORLD_INDEX, settingsWith({ fixes: { '130': { x: -2, y: 3 } } }), 'fr').byId.get(130);
    expect(fixed?.positions).toEqual([{ x: -2, y: 3, zaap: { x: -2, y: 0 } }]);
    expect(fixed?.origin).toBeNull();
  });

  test.each(['07x', '07', '7.0', ' 7'])('a fix keyed %j, which is not an NPC id in decimal, changes nothing', (key) => {
    const collection = buildItems(WORLD_INDEX, settingsWith({ fixes: { [key]: { x: 0, y: 0 } } }), 'fr');
    expect(collection.byId.get(7)?.positions[0]).toMatchObject({ x: 4, y: -16 });
  });

  test('a fix applies to every catalog entry under that id', () => {
    const base = buildIndex(catalog({ npcs: [npc(5, names('Un'), [cell(1, 1, 1)]), npc(5, names('Deux'))] }));
    const collection = buildItems(base, settingsWith({ fixes: { '5': { x: 3, y: 3 } } }), 'fr');
    expect(collection.items.map((item) => item.positions[0])).toMatchObject([{ x: 3, y: 3 }, { x: 3, y: 3 }]);
  });
});

describe('own positions', () => {
  test.each([
    ['keeps its stored zaap even when another is nearer', { x: -2, y: 0 }, { x: -2, y: 0 }],
    ['without a stored zaap gets the nearest of the main world map', null, { x: 7, y: -4 }],
  ])('an own position %s', (_, stored, expected) => {
    const settings = settingsWith({ customs: [custom('c1', 'Forge', 6, -5, stored)] });
    const item = buildItems(WORLD_INDEX, settings, 'fr').byId.get('c1');
    expect(item?.positions).toEqual([{ x: 6, y: -5, zaap: expected }]);
    expect(item?.origin).toBe(item?.positions[0]);
  });

  test('the search key holds the name, every language’s word for own positions and its zaap’s sub-area', () => {
    const settings = settingsWith({ customs: [custom('c1', 'Forge d’Éa', 4, -16)] });
    const key = buildItems(WORLD_INDEX, settings, 'de').byId.get('c1')?.searchKey;
    expect(key).toBe(
      'forge d ea position perso custom position eigene position posicion propia zaap cite d astrub astrub city cite d astrub cite d astrub cite d astrub',
    );
  });

  test('the same settings built on a newer index take their advice from it', () => {
    const settings = settingsWith({ customs: [custom('c1', 'Forge', 6, -5)] });
    expect(buildItems(WORLD_INDEX, settings, 'fr').byId.get('c1')?.positions[0].zaap).toEqual({ x: 7, y: -4 });
    expect(buildItems(buildIndex(catalog({})), settings, 'fr').byId.get('c1')?.positions[0].zaap).toBeNull();
  });

  test('no zaap words when no zaap serves the position', () => {
    const base = buildIndex(catalog({}));
    const settings = settingsWith({ customs: [custom('c1', 'Forge', 4, -16)] });
    const item = buildItems(base, settings, 'fr').byId.get('c1');
    expect(item?.searchKey).not.toContain('zaap');
    expect(item?.positions[0].zaap).toBeNull();
  });
});

describe('settings keys', () => {
  const settings = settingsWith({ customs: [custom('c1', 'Maison', 1, 1), custom('42x', 'Autre', 1, 1)] });
  const collection = buildItems(WORLD_INDEX, settings, 'fr');

  test.each([
    ['7', 7],
    ['007', 7],
    ['c1', 'c1'],
    ['42x', '42x'],
    ['zaap-501', 'zaap-501'],
  ])('the key %j names the item %j', (key, id) => {
    expect(itemForSettingsKey(collection, key)?.id).toBe(id);
  });

  test.each(['99', ' 7', '7.0', '-7', '', '٧'])('the key %j names no item', (key) => {
    expect(itemForSettingsKey(collection, key)).toBeNull();
  });
});

describe('a catalog with odd records', () => {
  test('NPCs sharing a name keep separate items under their own ids', () => {
    const base = buildIndex(catalog({ npcs: [npc(1, names('Twin')), npc(2, names('Twin'))] }));
    const collection = buildItems(base, settingsWith(), 'fr');
    expect([...collection.byId.keys()]).toEqual([1, 2]);
  });
});

describe('the first index of a start', () => {
  // A profile that is not the current one, favourites of every kind, and records for NPCs that are no favourite.
  const settings = settingsWith({
    profiles: [
      { id: 'p1', name: 'Un', favorites: [122, 'zaap-501', 'c1', 9999] },
      { id: 'p2', name: 'Deux', favorites: [7, '12'] },
    ],
    profile: 'p1',
    customs: [custom('c1', 'Atelier', 2, 2)],
    fixes: { '121': { x: 0, y: 0 }, ' 140': { x: 1, y: 1 } },
    zaapFor: { '120': { x: 5, y: -18 }, c1: { x: -2, y: 0 } },
  });

  test('names the NPCs of every profile, corrections and zaap choices, and nothing else', () => {
    expect([...npcIdsNamedBy(settings)].sort((a, b) => a - b)).toEqual([7, 120, 121, 122, 9999]);
  });

  test('gives every item the settings name exactly as the whole index does', () => {
    const first = buildItems(startIndexBuild(WORLD).first(npcIdsNamedBy(settings)), settings, 'fr');
    const whole = buildItems(WORLD_INDEX, settings, 'fr');
    expect(activeFavorites(settings, first)).toEqual(activeFavorites(settings, whole));
    for (const id of [122, 'zaap-501', 'c1', 7, 120, 121, 'zaap-504']) expect(first.byId.get(id)).toEqual(whole.byId.get(id));
    expect(first.byId.has(12)).toBe(false);
  });

  test.each([
    ['a negative number', '-5', [-5]],
    ['a number with a sign', '+5', []],
    ['leading zeros', '05', []],
    ['a text id', 'c1', []],
    ['past the safe integers', '9007199254740993', []],
  ])('a record keyed by %s', (_, key, ids) => {
    expect([...npcIdsNamedBy(settingsWith({ fixes: { [key]: { x: 0, y: 0 } } }))]).toEqual(ids);
  });
});

describe('items made when read', () => {
  const settings = settingsWith({ fixes: { '12': { x: 1, y: 1 } } });

  test('an item still shown between keystrokes is the same object', () => {
    const collection = buildItems(WORLD_INDEX, settings, 'fr');
    const shown = searchItems(collection.items, 'oto', 'fr').slice();
    const next = searchItems(collection.items, 'otom', 'fr');
    expect(next.length).toBeGreaterThan(1);
    for (const item of next) expect(item).toBe(shown.find((candidate) => candidate.id === item.id));
  });

  test.each<[string, ItemId]>([
    ['an NPC', 7],
    ['a corrected NPC', 12],
    ['a zaap', 'zaap-501'],
  ])('%s read through byId, the list and a search is one object', (_, id) => {
    const collection = buildItems(WORLD_INDEX, settings, 'fr');
    const listed = collection.items.find((item) => item.id === id);
    expect(listed).toBeDefined();
    expect(collection.byId.get(id)).toBe(listed);
    expect(searchItems(collection.items, String(listed?.name), 'fr')).toContain(listed);
  });

  test('of NPCs sharing an id, byId holds the later one, as a map filled from the list would', () => {
    const base = buildIndex(catalog({ npcs: [npc(5, names('Un')), npc(6, names('Six')), npc(5, names('Deux'))] }));
    const collection = buildItems(base, settingsWith(), 'fr');
    const filled = new Map(collection.items.map((item) => [item.id, item]));
    expect(collection.byId.get(5)?.name).toBe('Deux');
    expect([...collection.byId.entries()]).toEqual([...filled.entries()]);
    expect(collection.byId.size).toBe(filled.size);
    expect([collection.byId.has(5), collection.byId.has(6), collection.byId.has(7), collection.byId.has('5')]).toEqual([true, true, false, false]);
  });
});
