import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import {
  NAME_MAX_LENGTH,
  checkAreaRecord,
  checkHintRecord,
  checkNpcRecord,
  checkObjectiveRecord,
  checkSubAreaRecord,
} from './apiRecords';
import { buildCatalog, type EndpointLists } from './buildCatalog';
import { isPlainObject, validateCatalog } from './catalog';
import { edgeNumber, edgeText, edgeValue, nearRecord } from './testing/extremes';

const NOW = new Date(Date.UTC(2026, 2, 1, 18, 4, 9, 512));

function lists(parts: Partial<EndpointLists>): EndpointLists {
  return { npcs: [], objectives: [], subAreas: [], areas: [], zaaps: [], ...parts };
}

function objective(npcId: number, mapId: unknown, map: unknown = { posX: mapId, posY: 0, subAreaId: 1, worldMap: 1 }) {
  return { id: 0, mapId, parameters: { parameter0: npcId }, map };
}

/** `count` objectives placing the NPC on map `mapId` (x = mapId). */
function objectivesOn(npcId: number, mapId: number, count: number) {
  return Array.from({ length: count }, () => objective(npcId, mapId));
}

const npc = (id: number, name: unknown = { fr: `Pnj ${id}` }) => ({ id, name });
const positionsOf = (objectives: unknown[]) =>
  buildCatalog(lists({ npcs: [npc(1)], objectives }), 'v', NOW).npcs[0].positions.map((p) => p.mapId);

describe('buildCatalog positions', () => {
  test.each<[string, unknown[], number[]]>([
    ['most frequent map first', [...objectivesOn(1, 10, 5), ...objectivesOn(1, 20, 7)], [20, 10]],
    [
      'first-seen order among equal counts',
      [objective(1, 30), objective(1, 10), objective(1, 20), objective(1, 10), objective(1, 30)],
      [30, 10, 20],
    ],
    [
      'at most six, the least frequent dropped',
      [1, 2, 3, 4, 5, 6, 7, 8].flatMap((mapId) => objectivesOn(1, mapId, mapId === 3 || mapId === 6 ? 1 : 2)),
      [1, 2, 4, 5, 7, 8],
    ],
    [
      'no position from a map id of 0, null or absent, or without map',
      [objective(1, 0), objective(1, null), { parameters: { parameter0: 1 }, map: { posX: 1, posY: 1, subAreaId: 1, worldMap: 1 } }, objective(1, 40, null), { mapId: 41, parameters: { parameter0: 1 } }],
      [],
    ],
    ['no position from objectives of other NPCs', [objective(2, 10), objective(99, 11)], []],
  ])('%s', (_, objectives, mapIds) => {
    expect(positionsOf(objectives)).toEqual(mapIds);
  });

  test('takes the position from the first objective on a map', () => {
    const catalog = buildCatalog(
      lists({
        npcs: [npc(1)],
        objectives: [
          objective(1, 7, { posX: -4, posY: 12, subAreaId: 3, worldMap: 2 }),
          objective(1, 7, { posX: 99, posY: 99, subAreaId: 9, worldMap: 9 }),
        ],
      }),
      'v',
      NOW,
    );
    expect(catalog.npcs[0].positions).toEqual([{ x: -4, y: 12, mapId: 7, worldMap: 2, subAreaId: 3 }]);
  });
});

describe('buildCatalog NPCs', () => {
  test.each<[string, unknown, object]>([
    ['text values only, other languages ignored', { fr: 'Forgeron', en: 3, de: null, it: 'Fabbro', pt: 'Ferreiro' }, { fr: 'Forgeron', en: '', de: '', es: '', pt: 'Ferreiro' }],
    ['a null name as five empty texts', null, { fr: '', en: '', de: '', es: '', pt: '' }],
    ['an absent name as five empty texts', undefined, { fr: '', en: '', de: '', es: '', pt: '' }],
  ])('makes names from %s', (_, name, expected) => {
    const catalog = buildCatalog(lists({ npcs: [name === undefined ? { id: 1 } : { id: 1, name }] }), 'v', NOW);
    expect(catalog.npcs[0].names).toEqual(expected);
    expect(Object.keys(catalog.npcs[0].names)).toEqual(['fr', 'en', 'de', 'es', 'pt']);
  });

  test('sorts by French name with French collation, English when French is empty, ties by id', () => {
    const catalog = buildCatalog(
      lists({
        npcs: [
          npc(5, { fr: 'Zoé' }),
          npc(4, { fr: '', en: 'Écaille' }),
          npc(9, { fr: 'eau' }),
          npc(3, { fr: 'Amélie' }),
          npc(8, { de: 'Nur Deutsch' }),
          npc(2, { fr: 'Amélie' }),
          npc(6, null),
        ],
      }),
      'v',
      NOW,
    );
    expect(catalog.npcs.map((n) => n.id)).toEqual([6, 8, 2, 3, 9, 4, 5]);
  });
});

describe('buildCatalog zaaps, sub-areas and areas', () => {
  const hint = (id: number, x: number, y: number, worldMapId: number, mapId = id) => ({
    id,
    x,
    y,
    mapId,
    subareaId: 3,
    worldMapId,
  });

  test('keeps one zaap per x, y and world map, the first one listed', () => {
    const catalog = buildCatalog(
      lists({ zaaps: [hint(1, 5, -18, 1), hint(2, 5, -18, 2), hint(3, 5, -18, 1), hint(4, 0, 0, 1)] }),
      'v',
      NOW,
    );
    expect(catalog.zaaps).toEqual([
      { x: 5, y: -18, mapId: 1, worldMap: 1, subAreaId: 3 },
      { x: 5, y: -18, mapId: 2, worldMap: 2, subAreaId: 3 },
      { x: 0, y: 0, mapId: 4, worldMap: 1, subAreaId: 3 },
    ]);
  });

  test.each<[string, unknown, number | null]>([
    ['a positive map id', 501, 501],
    ['0', 0, null],
    ['a negative map id', -1, null],
    ['null', null, null],
    ['absent', undefined, null],
  ])('gives a sub-area whose associated zaap map is %s zaapMapId %s', (_, associatedZaapMapId, zaapMapId) => {
    const record = { id: 1, areaId: 2, name: { fr: 'Port' }, ...(associatedZaapMapId === undefined ? {} : { associatedZaapMapId }) };
    const catalog = buildCatalog(lists({ subAreas: [record] }), 'v', NOW);
    expect(catalog.subAreas).toEqual([{ id: 1, areaId: 2, zaapMapId, name: { fr: 'Port', en: '', de: '', es: '', pt: '' } }]);
  });

  test('copies areas with their names', () => {
    const catalog = buildCatalog(lists({ areas: [{ id: -3, name: { en: 'Amakna' } }] }), 'v', NOW);
    expect(catalog.areas).toEqual([{ id: -3, name: { fr: '', en: 'Amakna', de: '', es: '', pt: '' } }]);
  });
});

describe('buildCatalog records that fail their check are dropped alone', () => {
  test.each<['npcs' | 'subAreas' | 'areas' | 'zaaps', unknown[], unknown[]]>([
    ['npcs', [{ id: 0 }, { id: -1 }, { id: 1.5 }, { id: '2' }, { id: 3, name: 'Texte' }, { id: 4, name: [] }, 'npc'], [{ id: 10 }]],
    [
      'subAreas',
      [{ id: 1 }, { id: 1, areaId: '2' }, { id: 1, areaId: 2, associatedZaapMapId: '5' }, { id: 1, areaId: 2, name: 'x' }, null],
      [{ id: 10, areaId: 2 }],
    ],
    ['areas', [{ name: {} }, { id: 2 ** 53 }, { id: 1, name: 7 }], [{ id: 10 }]],
    ['zaaps', [{ x: 1, y: 1, mapId: 1, subareaId: 1 }, { x: 1, y: '1', mapId: 1, subareaId: 1, worldMapId: 1 }], [{ x: 10, y: 0, mapId: 10, subareaId: 1, worldMapId: 1 }]],
  ])('in %s', (endpoint, bad, good) => {
    const catalog = buildCatalog(lists({ [endpoint]: [...bad, ...good] }), 'v', NOW);
    const kept = catalog[endpoint] as unknown[];
    expect(kept).toHaveLength(good.length);
    expect(kept[0]).toMatchObject(endpoint === 'zaaps' ? { mapId: 10 } : { id: 10 });
  });

  test.each<[string, unknown]>([
    ['no parameters', { mapId: 5, map: { posX: 1, posY: 1, subAreaId: 1, worldMap: 1 } }],
    ['parameter0 as text', { mapId: 5, parameters: { parameter0: '1' }, map: { posX: 1, posY: 1, subAreaId: 1, worldMap: 1 } }],
    ['mapId as text', { mapId: '5', parameters: { parameter0: 1 }, map: { posX: 1, posY: 1, subAreaId: 1, worldMap: 1 } }],
    ['a map without worldMap', { mapId: 5, parameters: { parameter0: 1 }, map: { posX: 1, posY: 1, subAreaId: 1 } }],
    ['a map that is a number', { mapId: 5, parameters: { parameter0: 1 }, map: 3 }],
  ])('an objective with %s is dropped', (_, bad) => {
    expect(positionsOf([bad, objective(1, 6)])).toEqual([6]);
  });
});

describe('buildCatalog names past the length bound', () => {
  const long = 'a'.repeat(NAME_MAX_LENGTH + 1);
  const longest = 'é'.repeat(NAME_MAX_LENGTH);

  test.each<[string, 'kept' | 'dropped', Record<string, unknown>]>([
    ['a French name one character too long', 'dropped', { fr: long }],
    ['a Portuguese name too long beside short ones', 'dropped', { fr: 'Forgeron', pt: long }],
    ['a name of exactly the bound', 'kept', { fr: longest, en: 'Smith' }],
    ['a long text in a language that is not kept', 'kept', { fr: 'Forgeron', it: long }],
    ['a long value that is not a text', 'kept', { fr: 'Forgeron', en: [long] }],
  ])('with %s, the record is %s', (_, outcome, name) => {
    const catalog = buildCatalog(
      lists({
        npcs: [{ id: 1, name }, npc(2)],
        subAreas: [{ id: 1, areaId: 1, name }, { id: 2, areaId: 1 }],
        areas: [{ id: 1, name }, { id: 2 }],
      }),
      'v',
      NOW,
    );
    const ids = (records: { id: number }[]) => records.map((record) => record.id);
    const expected = outcome === 'kept' ? [1, 2] : [2];
    expect(ids(catalog.npcs).sort()).toEqual(expected);
    expect(ids(catalog.subAreas)).toEqual(expected);
    expect(ids(catalog.areas)).toEqual(expected);
  });
});

describe('buildCatalog document', () => {
  // Found by the round-trip property below: the page held -0 where the stored catalog reads back 0.
  test('keeps -0 from the API as 0, as the stored catalog reads it back', () => {
    const catalog = buildCatalog(
      lists({
        npcs: [npc(1)],
        objectives: [objective(1, 5, { posX: -0, posY: -0, subAreaId: -0, worldMap: -0 })],
        subAreas: [{ id: -0, areaId: -0, associatedZaapMapId: -0 }],
        areas: [{ id: -0 }],
        zaaps: [{ x: -0, y: -0, mapId: -0, subareaId: -0, worldMapId: -0 }],
      }),
      'v',
      NOW,
    );
    expect(JSON.parse(JSON.stringify(catalog))).toEqual(catalog);
  });

  test.each([
    [NOW, '2026-03-01T18:04:09.512Z'],
    [new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 0)), '2026-01-02T03:04:05.000Z'],
  ])('writes format 1, the version and fetchedAt with milliseconds', (now, fetchedAt) => {
    const catalog = buildCatalog(lists({}), '2.71.3', now);
    expect(catalog).toEqual({ format: 1, version: '2.71.3', fetchedAt, npcs: [], zaaps: [], subAreas: [], areas: [] });
  });
});

describe('buildCatalog and the record checks: properties at the extremes', () => {
  // Mostly small ids, so that records meet one another (objectives their NPCs, hints their keys).
  const integer = fc.oneof({ weight: 8, arbitrary: fc.integer({ min: -2, max: 12 }) }, { weight: 1, arbitrary: edgeNumber });
  const npcId = fc.oneof({ weight: 4, arbitrary: fc.integer({ min: 1, max: 3 }) }, { weight: 1, arbitrary: integer });
  const apiNames = fc.oneof(
    { weight: 1, arbitrary: fc.constant(null) },
    { weight: 4, arbitrary: nearRecord({ fr: edgeText, en: edgeText, de: fc.string(), es: fc.string(), pt: edgeText, it: fc.string() }) },
  );
  const records = {
    npcs: nearRecord({ id: npcId, name: apiNames }),
    objectives: nearRecord({
      id: integer,
      mapId: integer,
      parameters: nearRecord({ parameter0: npcId }),
      map: nearRecord({ posX: integer, posY: integer, subAreaId: integer, worldMap: integer }),
    }),
    subAreas: nearRecord({ id: integer, areaId: integer, associatedZaapMapId: integer, name: apiNames }),
    areas: nearRecord({ id: integer, name: apiNames }),
    zaaps: nearRecord({ id: integer, x: integer, y: integer, mapId: integer, subareaId: integer, worldMapId: integer }),
  };
  const listOf = (record: fc.Arbitrary<unknown>) =>
    fc.array(fc.oneof({ weight: 6, arbitrary: record }, { weight: 1, arbitrary: edgeValue }), { maxLength: 8 });
  const endpointLists: fc.Arbitrary<EndpointLists> = fc.record({
    npcs: listOf(records.npcs),
    objectives: listOf(records.objectives),
    subAreas: listOf(records.subAreas),
    areas: listOf(records.areas),
    zaaps: listOf(records.zaaps),
  });
  const checks = [checkNpcRecord, checkObjectiveRecord, checkSubAreaRecord, checkAreaRecord, checkHintRecord];

  test('every check gives null or a record of whole numbers within ±(2^53 − 1) and objects, whatever it is given', () => {
    fc.assert(
      fc.property(fc.oneof(edgeValue, ...Object.values(records)), (raw) => {
        for (const check of checks) {
          const record = check(raw);
          if (record === null) continue;
          for (const value of Object.values(record)) {
            expect(value === null || isPlainObject(value) || Number.isSafeInteger(value)).toBe(true);
          }
        }
      }),
      { numRuns: 400 },
    );
  });

  test('builds a catalog the stored-catalog check accepts as it is, also after the JSON round trip of storage', () => {
    fc.assert(
      fc.property(endpointLists, (lists) => {
        const catalog = buildCatalog(lists, 'v1', NOW);
        expect(validateCatalog(catalog)).toEqual(catalog);
        expect(validateCatalog(JSON.parse(JSON.stringify(catalog)))).toEqual(catalog);
        expect(catalog.npcs.every((npc) => npc.positions.length <= 6)).toBe(true);
      }),
      { numRuns: 300 },
    );
  });

  test('the generated lists keep records of every endpoint, positions included', () => {
    const built = fc.sample(endpointLists, { numRuns: 200, seed: 7 }).map((lists) => buildCatalog(lists, 'v1', NOW));
    const kept = (pick: (catalog: ReturnType<typeof buildCatalog>) => number) => built.reduce((sum, catalog) => sum + pick(catalog), 0);
    expect(kept((catalog) => catalog.npcs.length)).toBeGreaterThan(100);
    expect(kept((catalog) => catalog.npcs.reduce((sum, npc) => sum + npc.positions.length, 0))).toBeGreaterThan(20);
    expect(kept((catalog) => catalog.zaaps.length + catalog.subAreas.length + catalog.areas.length)).toBeGreaterThan(300);
  });
});
