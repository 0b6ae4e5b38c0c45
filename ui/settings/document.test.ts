import fc from 'fast-check';
import { describe, expect, it, test } from 'vitest';
import { edgeKey, edgeNumber, edgeText, edgeValue } from '../gamedata/testing/extremes';
import { normalizeHexColor, repairSettings, type Settings } from './document';
import type { Language } from './language';

const repair = (raw: unknown, system: Language = 'fr') => repairSettings(raw, system);

const DEFAULT_ENGLISH: Settings = {
  schemaVersion: 2,
  language: null,
  opacity: 1,
  theme: 'standard',
  header: 'banner',
  profiles: [{ id: 'p1', name: 'Main', favorites: [] }],
  profile: 'p1',
  zaapDefault: true,
  antiLag: 2,
  zaapOn: {},
  zaapFor: {},
  fixes: {},
  customs: [],
};

const profileOf = (name: unknown, favorites: unknown = []) => ({ profiles: [{ id: 'a', name, favorites }] });

const custom = (overrides: Record<string, unknown>) => ({
  id: 'c1',
  kind: 'position',
  name: 'Atelier',
  x: 4,
  y: -18,
  icon: 'anvil',
  color: '#0ca239',
  zaap: null,
  ...overrides,
});

describe('repairSettings: whole documents', () => {
  test.each([
    ['nothing', undefined],
    ['null', null],
    ['an array', [1, 2]],
    ['a string', 'settings'],
    ['a number', 7],
    ['a boolean', true],
    ['an empty object', {}],
  ])('%s gives the default document', (_label, raw) => {
    expect(repair(raw, 'en')).toEqual(DEFAULT_ENGLISH);
  });

  test.each([
    ['fr', 'Principal'],
    ['en', 'Main'],
    ['de', 'Hauptprofil'],
    ['es', 'Principal'],
  ] as const)('the first profile is named in the system language %s', (system, name) => {
    expect(repair(null, system).profiles).toEqual([{ id: 'p1', name, favorites: [] }]);
  });

  it('names the first profile in the stored language over the system one', () => {
    expect(repair({ language: 'de' }, 'fr').profiles[0].name).toBe('Hauptprofil');
  });

  it('keeps a valid document unchanged and drops unknown fields', () => {
    const stored = {
      schemaVersion: 2,
      language: 'es',
      opacity: 0.55,
      theme: 'unknown-theme',
      header: 'block',
      profiles: [
        { id: 'p1', name: 'Principal', favorites: [12, 'c1', 'zaap-5'] },
        { id: 'pk3', name: 'Chasse', favorites: [] },
      ],
      profile: 'pk3',
      zaapDefault: false,
      antiLag: 5,
      zaapOn: { '12': false, c1: true },
      zaapFor: { '12': { x: 1, y: 2 } },
      fixes: { '40': { x: -3, y: 0 } },
      customs: [custom({})],
      extra: 'gone',
    };
    const { extra: _extra, ...expected } = stored;
    expect(repair(stored)).toEqual(expected);
  });

  it('writes schema version 2 whatever was stored', () => {
    expect(repair({ schemaVersion: 1 }).schemaVersion).toBe(2);
  });
});

describe('repairSettings: scalar fields', () => {
  test.each([
    [0.2, 1],
    [1.5, 1],
    [0.3, 0.3],
    [1, 1],
    [0.75, 0.75],
    ['0.5', 1],
    [null, 1],
  ])('opacity %j gives %j', (opacity, expected) => {
    expect(repair({ opacity }).opacity).toBe(expected);
  });

  test.each([
    [true, 2],
    [false, 1],
    [3, 3],
    [1, 1],
    [5, 5],
    [0, 2],
    [6, 2],
    [2.5, 2],
    ['3', 2],
    [null, 2],
  ])('antiLag %j gives %j', (antiLag, expected) => {
    expect(repair({ antiLag }).antiLag).toBe(expected);
  });

  test.each([
    ['fr', 'fr'],
    ['es', 'es'],
    ['pt', null],
    ['FR', null],
    [null, null],
    [3, null],
  ])('language %j gives %j', (language, expected) => {
    expect(repair({ language }).language).toBe(expected);
  });

  test.each([
    ['block', 'block'],
    ['banner', 'banner'],
    ['Block', 'banner'],
    [true, 'banner'],
  ])('header %j gives %j', (header, expected) => {
    expect(repair({ header }).header).toBe(expected);
  });

  test.each([
    ['dark', 'dark'],
    ['t'.repeat(40), 't'.repeat(40)],
    ['t'.repeat(41), 'standard'],
    [12, 'standard'],
  ])('theme %j gives %j', (theme, expected) => {
    expect(repair({ theme }).theme).toBe(expected);
  });

  test.each([
    [false, false],
    [true, true],
    ['false', true],
    [0, true],
  ])('zaapDefault %j gives %j', (zaapDefault, expected) => {
    expect(repair({ zaapDefault }).zaapDefault).toBe(expected);
  });
});

describe('repairSettings: profiles', () => {
  test.each([
    ['spaces only', '   ', 'Profil'],
    ['25 characters', 'n'.repeat(25), 'Profil'],
    ['24 characters', 'n'.repeat(24), 'n'.repeat(24)],
    ['spaces and line breaks around it', '\n  Chasse \u3000', 'Chasse'],
    ['not a string', 42, 'Profil'],
    ['missing', undefined, 'Profil'],
  ])('a name of %s gives %j', (_label, name, expected) => {
    expect(repair(profileOf(name), 'en').profiles[0].name).toBe(expected);
  });

  it('keeps the favourites 12, "c1" and "12" of 12, "c1", 0, -3, "", 1.5, "12"', () => {
    const favorites = [12, 'c1', 0, -3, '', 1.5, '12'];
    expect(repair(profileOf('A', favorites)).profiles[0].favorites).toEqual([12, 'c1', '12']);
  });

  test.each([
    ['a string of 41 characters', 'x'.repeat(41)],
    ['an unsafe integer', 2 ** 53],
    ['an object', { id: 12 }],
    ['null', null],
    ['true', true],
  ])('drops a favourite that is %s', (_label, favorite) => {
    expect(repair(profileOf('A', [favorite, 7])).profiles[0].favorites).toEqual([7]);
  });

  it('keeps duplicate favourites and a 40-character id', () => {
    const long = 'z'.repeat(40);
    expect(repair(profileOf('A', [7, 7, long])).profiles[0].favorites).toEqual([7, 7, long]);
  });

  test.each([
    ['not a list', 'nope'],
    ['missing', undefined],
  ])('favourites %s give an empty list', (_label, favorites) => {
    expect(repair(profileOf('A', favorites)).profiles[0].favorites).toEqual([]);
  });

  test.each([
    ['an empty id', { id: '', name: 'A', favorites: [] }],
    ['a 41-character id', { id: 'i'.repeat(41), name: 'A', favorites: [] }],
    ['a number as id', { id: 3, name: 'A', favorites: [] }],
    ['not an object', 'p2'],
  ])('drops a profile with %s and creates "p1" when none is left', (_label, profile) => {
    const repaired = repair({ profiles: [profile], profile: 'p2' }, 'fr');
    expect(repaired.profiles).toEqual([{ id: 'p1', name: 'Principal', favorites: [] }]);
    expect(repaired.profile).toBe('p1');
  });

  it('drops invalid profiles one by one', () => {
    const repaired = repair({ profiles: [{ id: '' }, { id: 'b', name: 'B' }, 7, { id: 'c', name: 'C' }] });
    expect(repaired.profiles.map((profile) => profile.id)).toEqual(['b', 'c']);
  });

  test.each([
    ['names no profile', 'zz', 'a'],
    ['is not a string', 5, 'a'],
    ['is null', null, 'a'],
    ['names the second profile', 'b', 'b'],
  ])('a current profile that %s gives %j', (_label, profile, expected) => {
    const profiles = [
      { id: 'a', name: 'A', favorites: [] },
      { id: 'b', name: 'B', favorites: [] },
    ];
    expect(repair({ profiles, profile }).profile).toBe(expected);
  });

  it('keeps profiles sharing an id', () => {
    const profiles = [
      { id: 'a', name: 'A', favorites: [] },
      { id: 'a', name: 'B', favorites: [] },
    ];
    expect(repair({ profiles, profile: 'a' }).profiles).toHaveLength(2);
  });
});

describe('repairSettings: custom positions', () => {
  test.each([
    ['a 41-character name', { name: 'n'.repeat(41) }],
    ['an empty name', { name: '' }],
    ['a blank name', { name: '  ' }],
    ['a fractional coordinate', { x: 1.5 }],
    ['a coordinate given as text', { y: '3' }],
    ['a missing coordinate', { x: undefined }],
    ['another kind', { kind: 'npc' }],
    ['an empty id', { id: '' }],
    ['a 41-character id', { id: 'c'.repeat(41) }],
  ])('drops a record with %s', (_label, overrides) => {
    expect(repair({ customs: [custom(overrides)] }).customs).toEqual([]);
  });

  test.each([
    ['an unknown icon', { icon: 'castle' }, { icon: 'orb' }],
    ['a three-digit colour', { color: '#AbC' }, { color: '#aabbcc' }],
    ['a colour word', { color: 'blue' }, { color: '#efb504' }],
    ['a colour that is not text', { color: 255 }, { color: '#efb504' }],
    ['a name with blanks around it', { name: '  Forge  ' }, { name: 'Forge' }],
    ['a zaap pair with extra fields', { zaap: { x: 1, y: 2, z: 3 } }, { zaap: { x: 1, y: 2 } }],
    ['a broken zaap pair', { zaap: { x: 1 } }, { zaap: null }],
    ['an unknown field', { note: 'gone' }, {}],
    ['the numeric icon 3', { icon: 3, color: '#ffffff' }, { icon: 'orb', color: '#0ca239' }],
    ['the numeric icon 0', { icon: 0 }, { icon: 'orb', color: '#007fdb' }],
    ['the numeric icon 15', { icon: 15 }, { icon: 'orb', color: '#525252' }],
    ['the numeric icon 20', { icon: 20 }, { icon: 'orb', color: '#efb504' }],
    ['the numeric icon -1', { icon: -1 }, { icon: 'orb', color: '#efb504' }],
    ['the numeric icon 2.5', { icon: 2.5 }, { icon: 'orb', color: '#efb504' }],
  ])('repairs a record with %s', (_label, overrides, expectedChanges) => {
    const expected = { ...custom({}), ...expectedChanges };
    expect(repair({ customs: [custom(overrides)] }).customs).toEqual([expected]);
  });

  it('keeps the valid records around a broken one, in order', () => {
    const customs = [custom({ id: 'c1' }), custom({ id: 'c2', kind: 'x' }), custom({ id: 'c3' })];
    expect(repair({ customs }).customs.map((record) => record.id)).toEqual(['c1', 'c3']);
  });

  test.each([['not a list', { c1: custom({}) }], ['null', null]])('customs %s give an empty list', (_label, customs) => {
    expect(repair({ customs }).customs).toEqual([]);
  });
});

describe('repairSettings: keyed records', () => {
  it('drops a fixes entry without y or with a 41-character key and keeps the others', () => {
    const fixes = { '12': { x: 1 }, ['k'.repeat(41)]: { x: 1, y: 2 }, '40': { x: 5, y: -6, w: 1 } };
    expect(repair({ fixes }).fixes).toEqual({ '40': { x: 5, y: -6 } });
  });

  test.each([
    ['an array', [true]],
    ['a string', 'x'],
    ['a number', 4],
    ['null', null],
  ])('a record stored as %s becomes empty', (_label, value) => {
    const repaired = repair({ zaapOn: value, zaapFor: value, fixes: value });
    expect([repaired.zaapOn, repaired.zaapFor, repaired.fixes]).toEqual([{}, {}, {}]);
  });

  it('keeps only boolean zaapOn entries', () => {
    const zaapOn = { '1': true, '2': false, '3': 'true', '4': 1, c9: true };
    expect(repair({ zaapOn }).zaapOn).toEqual({ '1': true, '2': false, c9: true });
  });

  test.each([
    ['a fractional coordinate', { x: 1.5, y: 2 }],
    ['coordinates as text', { x: '1', y: '2' }],
    ['an array', [1, 2]],
  ])('drops a zaapFor entry with %s', (_label, value) => {
    expect(repair({ zaapFor: { '12': value } }).zaapFor).toEqual({});
  });

  it('keeps an entry keyed "__proto__" as an own entry without touching the prototype', () => {
    const repaired = repair(JSON.parse('{"zaapOn": {"__proto__": true, "7": false}}'));
    expect(Object.getPrototypeOf(repaired.zaapOn)).toBe(Object.prototype);
    expect(Object.keys(repaired.zaapOn)).toEqual(['7', '__proto__']);
    expect(JSON.parse(JSON.stringify(repaired)).zaapOn).toEqual(JSON.parse('{"7": false, "__proto__": true}'));
  });

  // Found by the round-trip property below: the page held -0 where the saved JSON reads back 0.
  it('reads -0 as 0 in every coordinate, as the saved document reads back', () => {
    const repaired = repair({
      fixes: { ' ': { x: 0, y: -0 } },
      zaapFor: { '12': { x: -0, y: 1 } },
      customs: [{ id: 'c1', kind: 'position', name: 'Forge', x: -0, y: -0, zaap: { x: -0, y: -0 } }],
    });
    expect(JSON.parse(JSON.stringify(repaired))).toEqual(repaired);
  });
});

describe('normalizeHexColor', () => {
  test.each([
    ['#efb504', '#efb504'],
    ['EFB504', '#efb504'],
    ['  #AbC ', '#aabbcc'],
    ['abc', '#aabbcc'],
    ['##abc', null],
    ['#abcd', null],
    ['#efb50', null],
    ['#efb5044', null],
    ['#ggg', null],
    ['blue', null],
    ['', null],
    ['#', null],
    ['ab c', null],
  ])('%j gives %j', (text, expected) => {
    expect(normalizeHexColor(text)).toBe(expected);
  });
});

describe('repairSettings: properties', () => {
  // Plain JSON and the extremes: -0, 2^53, 1e309 read as Infinity, lone surrogates, deep nesting.
  const jsonValues = fc.oneof({ weight: 3, arbitrary: fc.jsonValue() }, { weight: 1, arbitrary: edgeValue });
  const language = fc.constantFrom<Language>('fr', 'en', 'de', 'es');
  const integer = fc.oneof({ weight: 4, arbitrary: fc.integer() }, { weight: 1, arbitrary: edgeNumber });
  const text = (maxLength: number) => fc.oneof({ weight: 4, arbitrary: fc.string({ maxLength }) }, { weight: 1, arbitrary: edgeText });
  const recordKey = fc.oneof({ weight: 4, arbitrary: fc.string({ maxLength: 42 }) }, { weight: 1, arbitrary: edgeKey });
  const pair = fc.record({ x: integer, y: integer });
  const keyedPairs = fc.oneof(fc.dictionary(recordKey, fc.oneof(pair, jsonValues)), jsonValues);
  // Documents close to real ones reach the deeper rules far more often than arbitrary JSON.
  const nearDocument = fc.record(
    {
      language: fc.oneof(fc.constantFrom('fr', 'en', 'de', 'es', 'pt'), jsonValues),
      opacity: fc.oneof(fc.double({ min: 0, max: 2, noNaN: true }), jsonValues),
      theme: fc.oneof(text(42), jsonValues),
      header: fc.oneof(fc.constantFrom('banner', 'block'), jsonValues),
      zaapDefault: fc.oneof(fc.boolean(), jsonValues),
      antiLag: fc.oneof(fc.integer({ min: -1, max: 7 }), fc.boolean(), jsonValues),
      profile: fc.oneof(fc.constantFrom('a', 'b', 'p1'), jsonValues),
      profiles: fc.array(
        fc.oneof(
          fc.record(
            {
              id: fc.oneof(fc.constantFrom('a', 'b', ''), fc.string(), edgeText, edgeKey),
              name: fc.oneof(text(30), jsonValues),
              favorites: fc.array(fc.oneof(integer, text(42), jsonValues)),
            },
            { requiredKeys: [] },
          ),
          jsonValues,
        ),
      ),
      customs: fc.array(
        fc.oneof(
          fc.record(
            {
              id: fc.oneof(fc.string({ maxLength: 42 }), edgeText, edgeKey),
              kind: fc.constantFrom('position', 'npc'),
              name: text(42),
              x: fc.oneof(integer, jsonValues),
              y: integer,
              icon: fc.oneof(fc.constantFrom('orb', 'gem', 'castle'), fc.integer({ min: -2, max: 18 }), jsonValues),
              color: fc.oneof(fc.constantFrom('#abc', 'ABCDEF', 'blue'), jsonValues),
              zaap: fc.oneof(pair, jsonValues),
            },
            { requiredKeys: [] },
          ),
          jsonValues,
        ),
      ),
      zaapOn: fc.oneof(fc.dictionary(recordKey, fc.oneof(fc.boolean(), jsonValues)), jsonValues),
      zaapFor: keyedPairs,
      fixes: keyedPairs,
    },
    { requiredKeys: [] },
  );
  const anyInput = fc.oneof(jsonValues, nearDocument);

  it('never throws and always yields a valid document', () => {
    fc.assert(
      fc.property(anyInput, language, (raw, system) => {
        expectValid(repairSettings(raw, system));
      }),
      { numRuns: 400 },
    );
  });

  it('changes nothing when repairing a repaired document, even after a JSON round trip', () => {
    fc.assert(
      fc.property(anyInput, language, (raw, system) => {
        const once = repairSettings(raw, system);
        expect(repairSettings(once, system)).toEqual(once);
        expect(repairSettings(JSON.parse(JSON.stringify(once)), system)).toEqual(once);
      }),
      { numRuns: 400 },
    );
  });
});

function expectValid(settings: Settings): void {
  const isId = (id: unknown) => typeof id === 'string' && id.length >= 1 && id.length <= 40;
  const isPair = (pair: unknown) =>
    typeof pair === 'object' && pair !== null && Object.keys(pair).join() === 'x,y' &&
    Object.values(pair).every((value) => Number.isSafeInteger(value));
  expect(Object.keys(settings)).toEqual(Object.keys(DEFAULT_ENGLISH));
  expect(settings.schemaVersion).toBe(2);
  expect([null, 'fr', 'en', 'de', 'es']).toContain(settings.language);
  expect(settings.opacity >= 0.3 && settings.opacity <= 1).toBe(true);
  expect(settings.theme.length).toBeLessThanOrEqual(40);
  expect(['banner', 'block']).toContain(settings.header);
  expect(settings.profiles.length).toBeGreaterThan(0);
  expect(settings.profiles.some((profile) => profile.id === settings.profile)).toBe(true);
  for (const profile of settings.profiles) {
    expect(isId(profile.id)).toBe(true);
    expect(profile.name.length >= 1 && profile.name.length <= 24 && !/^\p{White_Space}|\p{White_Space}$/u.test(profile.name)).toBe(true);
    for (const id of profile.favorites) expect(isId(id) || (Number.isSafeInteger(id) && (id as number) > 0)).toBe(true);
  }
  expect(typeof settings.zaapDefault).toBe('boolean');
  expect(Number.isInteger(settings.antiLag) && settings.antiLag >= 1 && settings.antiLag <= 5).toBe(true);
  for (const [key, value] of Object.entries(settings.zaapOn)) expect(isId(key) && typeof value === 'boolean').toBe(true);
  for (const [key, value] of [...Object.entries(settings.zaapFor), ...Object.entries(settings.fixes)]) {
    expect(isId(key) && isPair(value)).toBe(true);
  }
  for (const record of settings.customs) {
    expect(isId(record.id) && record.kind === 'position').toBe(true);
    expect(record.name.length >= 1 && record.name.length <= 40).toBe(true);
    expect(Number.isSafeInteger(record.x) && Number.isSafeInteger(record.y)).toBe(true);
    expect(record.color).toMatch(/^#[0-9a-f]{6}$/);
    expect(record.zaap === null || isPair(record.zaap)).toBe(true);
  }
}
