import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { validateCatalog } from './catalog';
import { deeplyNested, edgeKey, edgeNumber, edgeText, edgeValue } from './testing/extremes';
import { sampleCatalog } from './testing/fixtures';

type Doc = Record<string, any>;

function documentWith(change: (doc: Doc) => void): Doc {
  const doc: Doc = structuredClone(sampleCatalog());
  change(doc);
  return doc;
}

describe('validateCatalog', () => {
  test('accepts a complete document unchanged', () => {
    expect(validateCatalog(sampleCatalog())).toEqual(sampleCatalog());
  });

  test.each<[string, (doc: Doc) => void]>([
    ['format 2', (doc) => (doc.format = 2)],
    ['format as the text "1"', (doc) => (doc.format = '1')],
    ['an empty version', (doc) => (doc.version = '')],
    ['a version that is a number', (doc) => (doc.version = 3)],
    ['no fetchedAt', (doc) => delete doc.fetchedAt],
    ['npcs that is not an array', (doc) => (doc.npcs = {})],
    ['no areas', (doc) => delete doc.areas],
    ['one NPC names without pt', (doc) => delete doc.npcs[1].names.pt],
    ['a name that is not a text', (doc) => (doc.areas[0].name.de = null)],
    ['a sub-area without the zaapMapId key', (doc) => delete doc.subAreas[0].zaapMapId],
    ['a zaapMapId that is a text', (doc) => (doc.subAreas[0].zaapMapId = '501')],
    ['an NPC id of 0', (doc) => (doc.npcs[0].id = 0)],
    ['a negative NPC id', (doc) => (doc.npcs[0].id = -4)],
    ['a fractional coordinate', (doc) => (doc.npcs[0].positions[0].x = 1.5)],
    ['an id beyond the safe integers', (doc) => (doc.areas[0].id = 2 ** 53)],
    ['a zaap without worldMap', (doc) => delete doc.zaaps[1].worldMap],
    ['an NPC without positions', (doc) => delete doc.npcs[1].positions],
    ['a record that is an array', (doc) => (doc.areas[1] = [11])],
  ])('rejects the whole document for %s', (_, change) => {
    expect(validateCatalog(documentWith(change))).toBeNull();
  });

  test.each<[string, unknown]>([
    ['null', null],
    ['nothing', undefined],
    ['an array', [sampleCatalog()]],
    ['JSON text of a valid document', JSON.stringify(sampleCatalog())],
  ])('rejects %s', (_, value) => {
    expect(validateCatalog(value)).toBeNull();
  });

  test.each<[string, (doc: Doc) => void]>([
    ['zaapMapId null', (doc) => (doc.subAreas[0].zaapMapId = null)],
    ['an empty positions list', (doc) => (doc.npcs[0].positions = [])],
    ['a sub-area id of 0 and a negative area id', (doc) => ((doc.subAreas[0].id = 0), (doc.areas[0].id = -3))],
    ['empty lists everywhere', (doc) => (doc.npcs = doc.zaaps = doc.subAreas = doc.areas = [])],
    ['an empty fetchedAt', (doc) => (doc.fetchedAt = '')],
    ['position 0,0 and negative coordinates', (doc) => (doc.zaaps[0] = { ...doc.zaaps[0], x: 0, y: -99 })],
  ])('accepts %s', (_, change) => {
    const doc = documentWith(change);
    expect(validateCatalog(doc)).toEqual(doc);
  });

  test('drops unknown keys at every level and keeps the rest', () => {
    const doc = documentWith((d) => {
      d.comment = 'stray';
      d.npcs[0].portrait = 'x.png';
      d.npcs[0].names.it = 'Eleonora';
      d.npcs[0].positions[0].note = 1;
      d.zaaps[0].label = 'z';
      d.subAreas[0].extra = {};
      d.areas[0].name.ja = '';
    });
    expect(validateCatalog(doc)).toEqual(sampleCatalog());
  });

  // Found by the round-trip property below: the page held -0 where the stored JSON reads back 0.
  test('reads -0 as 0, as the document\'s JSON text reads back', () => {
    const doc = documentWith((d) => {
      d.npcs[0].positions[0] = { x: -0, y: -0, mapId: -0, worldMap: -0, subAreaId: -0 };
      d.subAreas[0] = { ...d.subAreas[0], id: -0, areaId: -0, zaapMapId: -0 };
      d.areas[0].id = -0;
    });
    const accepted = validateCatalog(doc);
    expect(accepted).not.toBeNull();
    expect(JSON.parse(JSON.stringify(accepted))).toEqual(accepted);
  });

  test.each<[string, (doc: Doc) => void]>([
    ['a name holding lone surrogates', (doc) => (doc.npcs[0].names.fr = '\ud800É\udc00')],
    ['keys that name inherited members', (doc) => Object.assign(doc.npcs[0], JSON.parse('{"__proto__": 1, "constructor": 2}'))],
    ['an unknown member nested 10,000 deep', (doc) => (doc.npcs[0].note = deeplyNested(10_000))],
  ])('accepts %s, keeping only the known members', (_, change) => {
    const accepted = validateCatalog(documentWith(change));
    expect(accepted).not.toBeNull();
    expect(Object.keys(accepted!.npcs[0])).toEqual(['id', 'names', 'positions']);
  });

  test('returns a copy, so later changes to the input do not reach it', () => {
    const doc = documentWith(() => undefined);
    const accepted = validateCatalog(doc);
    doc.npcs[0].names.fr = 'changed';
    expect(accepted?.npcs[0].names.fr).toBe('Éléonore');
  });
});

// Mostly valid values, so that a fair share of the generated documents is accepted.
const jsonInteger = fc.oneof(
  { weight: 60, arbitrary: fc.integer({ min: -5, max: 5 }) },
  { weight: 6, arbitrary: fc.maxSafeInteger() },
  { weight: 1, arbitrary: fc.constantFrom(0.5, '1', 2 ** 53) },
  { weight: 1, arbitrary: edgeNumber },
);
const text = fc.oneof(
  { weight: 50, arbitrary: fc.string({ maxLength: 4 }) },
  { weight: 10, arbitrary: edgeText },
  { weight: 1, arbitrary: fc.constant(null) },
);
const npcId = fc.oneof({ weight: 30, arbitrary: fc.integer({ min: 1, max: 9 }) }, jsonInteger);
const extraKeys = fc.dictionary(fc.oneof(fc.constantFrom('comment', 'note', 'it'), edgeKey), fc.oneof(fc.jsonValue(), edgeValue), {
  maxKeys: 2,
});
/** Now and then drops one required key, so that missing keys are tried too. */
function sometimesWithout<T extends object>(arbitrary: fc.Arbitrary<T>, key: keyof T): fc.Arbitrary<Partial<T>> {
  return fc.tuple(arbitrary, fc.integer({ min: 0, max: 39 })).map(([record, dice]) => {
    if (dice !== 0) return record;
    const { [key]: _dropped, ...rest } = record;
    return rest as Partial<T>;
  });
}
const localized = sometimesWithout(fc.record({ fr: text, en: text, de: text, es: text, pt: text }), 'pt').chain((n) =>
  extraKeys.map((extra) => ({ ...extra, ...n })),
);
const mapPosition = fc
  .record({ x: jsonInteger, y: jsonInteger, mapId: jsonInteger, worldMap: jsonInteger, subAreaId: jsonInteger })
  .chain((p) => extraKeys.map((extra) => ({ ...extra, ...p })));
const catalogLike = fc.record(
  {
    format: fc.constantFrom(1, 1, 1, 1, 1, 2, '1'),
    version: fc.oneof({ weight: 9, arbitrary: fc.string({ minLength: 1, maxLength: 5 }) }, fc.constant('')),
    fetchedAt: fc.string({ maxLength: 5 }),
    npcs: fc.array(fc.record({ id: npcId, names: localized, positions: fc.array(mapPosition, { maxLength: 3 }) }), {
      maxLength: 3,
    }),
    zaaps: fc.array(mapPosition, { maxLength: 3 }),
    subAreas: fc.array(
      sometimesWithout(
        fc.record({ id: jsonInteger, areaId: jsonInteger, zaapMapId: fc.oneof(jsonInteger, fc.constant(null)), name: localized }),
        'zaapMapId',
      ),
      { maxLength: 3 },
    ),
    areas: fc.array(fc.record({ id: jsonInteger, name: localized }), { maxLength: 3 }),
    comment: fc.jsonValue(),
  },
  { requiredKeys: ['format', 'version', 'fetchedAt', 'npcs', 'zaaps', 'subAreas', 'areas'] },
);

describe('validateCatalog properties', () => {
  test('never throws, whatever it is given', () => {
    fc.assert(
      fc.property(fc.oneof(fc.anything(), fc.jsonValue(), catalogLike), (value) => {
        validateCatalog(value);
      }),
    );
  });

  test('an accepted document validates again to itself', () => {
    fc.assert(
      fc.property(catalogLike, (value) => {
        const accepted = validateCatalog(value);
        if (accepted !== null) expect(validateCatalog(accepted)).toEqual(accepted);
      }),
    );
  });

  test('the generated documents include accepted ones', () => {
    const accepted = fc.sample(catalogLike, { numRuns: 300, seed: 1 }).filter((doc) => validateCatalog(doc) !== null);
    expect(accepted.length).toBeGreaterThan(60);
  });

  test('an accepted document survives a JSON round trip unchanged', () => {
    fc.assert(
      fc.property(catalogLike, (value) => {
        const accepted = validateCatalog(value);
        if (accepted !== null) expect(JSON.parse(JSON.stringify(accepted))).toEqual(accepted);
      }),
    );
  });
});
