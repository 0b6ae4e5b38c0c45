import fc from 'fast-check';
import { describe, expect, it, test } from 'vitest';
import {
  addProfile,
  chooseZaap,
  clearZaapChoices,
  deleteCustomPosition,
  deleteProfile,
  moveFavorite,
  nextProfileName,
  renameProfile,
  restoreOriginal,
  saveCorrection,
  saveCustomPosition,
  setAntiLag,
  setHeaderStyle,
  setLanguage,
  setOpacity,
  setTheme,
  setZaapDefault,
  switchProfile,
  toggleFavorite,
  toggleZaap,
  type CustomPositionDraft,
} from './changes';
import { repairSettings, type ItemId, type Settings } from './document';
import { activeFavorites, currentProfile, favoriteCount, usesZaap } from './reads';
import { isWellFormed, itemsFor, settingsWith } from './testing/fixtures';

const profile = (id: string, name: string, favorites: ItemId[] = []) => ({ id, name, favorites });
const withProfiles = (names: string[], current = 'p1') =>
  settingsWith({ profiles: names.map((name, index) => profile(`p${index + 1}`, name)), profile: current });
const withFavorites = (favorites: ItemId[], extra: Record<string, unknown> = {}) =>
  settingsWith({ profiles: [profile('p1', 'Principal', favorites)], ...extra });
const atelier = { id: 'c1', kind: 'position', name: 'Atelier', x: 0, y: 3, icon: 'anvil', color: '#0ca239', zaap: null };

describe('profiles', () => {
  test.each([
    ['the single profile "Principal" in French', ['Principal'], 'fr', 'Profil 2'],
    ['"Principal" and "Profil 3" in French', ['Principal', 'Profil 3'], 'fr', 'Profil 4'],
    ['"Main" in English', ['Main'], 'en', 'Profile 2'],
    ['"Profil 2" and "Profil 3" taken', ['Profil 2', 'Profil 3'], 'fr', 'Profil 4'],
    ['"Profil 4" taken with a lower free number', ['A', 'Profil 3', 'Profil 4'], 'fr', 'Profil 5'],
    ['the Spanish word', ['Principal'], 'es', 'Perfil 2'],
  ] as const)('a new profile after %s is named %j', (_label, names, lang, expected) => {
    expect(nextProfileName(withProfiles([...names]), lang)).toBe(expected);
  });

  it('adds the new profile at the end, empty, and makes it current', () => {
    const next = addProfile(withProfiles(['Principal']), 'pk2', 'fr');
    expect(next.profiles.at(-1)).toEqual(profile('pk2', 'Profil 2'));
    expect(next.profile).toBe('pk2');
  });

  test.each([
    ['blanks in French', '   ', 'fr', 'Profil'],
    ['blanks in English', '\t ', 'en', 'Profile'],
    ['a name with blanks around it', '  Chasse  ', 'fr', 'Chasse'],
    ['30 characters', 'abcdefghijklmnopqrstuvwxyz1234', 'fr', 'abcdefghijklmnopqrstuvwx'],
    ['an emoji across the 24th unit', `${'a'.repeat(23)}😀`, 'fr', 'a'.repeat(23)],
    ['an emoji ending at the 24th unit', `${'a'.repeat(22)}😀b`, 'fr', `${'a'.repeat(22)}😀`],
    ['a blank at the cut', `${'a'.repeat(23)} b`, 'fr', 'a'.repeat(23)],
  ] as const)('renaming to %s gives %j', (_label, typed, lang, expected) => {
    const next = renameProfile(withProfiles(['Principal', 'B']), 'p2', typed, lang);
    expect(next.profiles.map((entry) => entry.name)).toEqual(['Principal', expected]);
  });

  it('a name cut inside an emoji still survives a strict JSON round trip', () => {
    const next = renameProfile(withProfiles(['Principal']), 'p1', '😀'.repeat(20), 'fr');
    expect(isWellFormed(next.profiles[0].name)).toBe(true);
    expect(repairSettings(JSON.parse(JSON.stringify(next)), 'fr')).toEqual(next);
  });

  test.each([
    ['the current of three', ['A', 'B', 'C'], 'p2', 'p2', ['p1', 'p3'], 'p1'],
    ['the first and current of three', ['A', 'B', 'C'], 'p1', 'p1', ['p2', 'p3'], 'p2'],
    ['one that is not current', ['A', 'B'], 'p1', 'p2', ['p1'], 'p1'],
    ['the last one', ['A'], 'p1', 'p1', ['p1'], 'p1'],
    ['an unknown one', ['A', 'B'], 'p2', 'p9', ['p1', 'p2'], 'p2'],
  ])('deleting %s', (_label, names, current, deleted, remaining, expectedCurrent) => {
    const next = deleteProfile(withProfiles(names, current), deleted);
    expect(next.profiles.map((entry) => entry.id)).toEqual(remaining);
    expect(next.profile).toBe(expectedCurrent);
  });

  it('deleting removes every profile with that id', () => {
    const settings = settingsWith({ profiles: [profile('a', 'A'), profile('b', 'B'), profile('a', 'A2')] });
    expect(deleteProfile(settings, 'a').profiles.map((entry) => entry.id)).toEqual(['b']);
  });

  test.each([
    ['p2', 'p2'],
    ['p9', 'p1'],
  ])('switching to %j makes %j current', (target, expected) => {
    expect(switchProfile(withProfiles(['A', 'B']), target).profile).toBe(expected);
  });
});

describe('reads', () => {
  it('the current profile is the first when `profile` names none', () => {
    const settings = { ...withProfiles(['A', 'B']), profile: 'zz' };
    expect(currentProfile(settings).id).toBe('p1');
  });

  it('a document without profiles is a programming error', () => {
    const settings = { ...withProfiles(['A']), profiles: [] };
    expect(() => currentProfile(settings)).toThrow('settings always hold at least one profile');
  });

  it('active favourites and counts skip ids naming no item, and keep types apart', () => {
    const settings = withFavorites([40, 999, '12', 'zaap-501', 12, 'c404']);
    const items = itemsFor(settings);
    expect(activeFavorites(settings, items)).toEqual([40, 'zaap-501', 12]);
    expect(favoriteCount(settings.profiles[0], items)).toBe(3);
  });

  test.each([
    ['an NPC without a choice, default on', { zaapDefault: true }, 12, 'npc', true],
    ['an NPC without a choice, default off', { zaapDefault: false }, 12, 'npc', false],
    ['an NPC with its own choice', { zaapDefault: true, zaapOn: { '12': false } }, 12, 'npc', false],
    ['a position with its own choice', { zaapDefault: false, zaapOn: { c1: true } }, 'c1', 'position', true],
    ['a zaap, even when told not to', { zaapDefault: false, zaapOn: { 'zaap-501': false } }, 'zaap-501', 'zaap', true],
    ['an id naming an inherited member', { zaapDefault: false }, 'constructor', 'position', false],
  ] as const)('uses zaap: %s', (_label, fields, id, kind, expected) => {
    expect(usesZaap(settingsWith(fields), { id, kind })).toBe(expected);
  });
});

describe('favourites', () => {
  test.each([
    ['adds a new id at the end', [12], 40, [12, 40]],
    ['removes every occurrence of a present id', [12, 40, 12], 12, [40]],
    ['drops ids naming no item', [999, 12, 'ghost'], 40, [12, 40]],
  ] as const)('toggling %s', (_label, favorites, toggled, expected) => {
    const settings = withFavorites([...favorites]);
    expect(currentProfile(toggleFavorite(settings, itemsFor(settings), toggled)).favorites).toEqual(expected);
  });

  it('tells an own position "12" from the NPC 12', () => {
    const settings = withFavorites([12], { customs: [{ ...atelier, id: '12' }] });
    expect(currentProfile(toggleFavorite(settings, itemsFor(settings), '12')).favorites).toEqual([12, '12']);
  });

  test.each([
    ['an NPC id absent from the catalog', 999],
    ['a text id naming nothing', 'ghost'],
    ['a text of digits when only the NPC exists', '12'],
  ])('toggling %s leaves the document exactly as it was, dangling ids included', (_label, toggled) => {
    const settings = withFavorites([12, 999, 'ghost']);
    expect(toggleFavorite(settings, itemsFor(settings), toggled)).toBe(settings);
  });

  it('toggling off and on again puts the favourite at the end', () => {
    const settings = withFavorites([12, 40, 'zaap-501']);
    const items = itemsFor(settings);
    const next = toggleFavorite(toggleFavorite(settings, items, 12), items, 12);
    expect(currentProfile(next).favorites).toEqual([40, 'zaap-501', 12]);
  });

  it('toggling changes only the current profile', () => {
    const settings = settingsWith({ profiles: [profile('a', 'A', [12]), profile('b', 'B', [12])], profile: 'b' });
    const next = toggleFavorite(settings, itemsFor(settings), 12);
    expect(next.profiles.map((entry) => entry.favorites)).toEqual([[12], []]);
  });

  const A = 12;
  const B = 40;
  const C = 'zaap-501';
  test.each([
    ['the first onto the last', A, C, [B, C, A]],
    ['the last onto the first', C, A, [C, A, B]],
    ['the middle onto the first', B, A, [B, A, C]],
    ['the first onto the middle', A, B, [B, A, C]],
  ])('moving %s of A, B, C', (_label, dragged, target, expected) => {
    const settings = withFavorites([A, B, C]);
    expect(currentProfile(moveFavorite(settings, itemsFor(settings), dragged, target)).favorites).toEqual(expected);
  });

  test.each([
    ['onto itself', A, A],
    ['an id that is no favourite', 'zaap-502', A],
    ['onto an id that is no favourite', A, 999],
  ])('moving %s leaves the document exactly as it was', (_label, dragged, target) => {
    const settings = withFavorites([A, 999, B, C]);
    expect(moveFavorite(settings, itemsFor(settings), dragged, target)).toBe(settings);
  });

  it('moving drops the ids naming no item', () => {
    const settings = withFavorites([A, 999, B, C]);
    expect(currentProfile(moveFavorite(settings, itemsFor(settings), C, A)).favorites).toEqual([C, A, B]);
  });
});

describe('zaap choices', () => {
  test.each([
    ['on by default', {}, false],
    ['off by default', { zaapDefault: false }, true],
    ['off by its own choice', { zaapOn: { '12': false } }, true],
  ])('toggling an NPC that is %s', (_label, fields, expected) => {
    expect(toggleZaap(settingsWith(fields), { id: 12, kind: 'npc' }).zaapOn).toEqual({ '12': expected });
  });

  it('choosing a zaap for an NPC that went without one turns it on', () => {
    const next = chooseZaap(settingsWith({ zaapOn: { '12': false } }), { id: 12, kind: 'npc' }, { x: -2, y: 0 });
    expect([next.zaapFor, next.zaapOn]).toEqual([{ '12': { x: -2, y: 0 } }, { '12': true }]);
  });

  it('choosing the advised zaap for an NPC removes its chosen one', () => {
    const next = chooseZaap(settingsWith({ zaapFor: { '12': { x: 1, y: 1 }, '40': { x: 2, y: 2 } } }), { id: 12, kind: 'npc' }, null);
    expect(next.zaapFor).toEqual({ '40': { x: 2, y: 2 } });
  });

  test.each([
    ['a zaap', { x: 5, y: -18 }, { x: 5, y: -18 }],
    ['the advised zaap', null, null],
  ])('choosing %s for an own position goes into its record', (_label, zaap, expected) => {
    const settings = settingsWith({ customs: [{ ...atelier, zaap: { x: 9, y: 9 } }], zaapOn: { c1: false } });
    const next = chooseZaap(settings, { id: 'c1', kind: 'position' }, zaap);
    expect([next.customs[0].zaap, next.zaapFor, next.zaapOn]).toEqual([expected, {}, { c1: true }]);
  });

  it('clearing keeps the choices of own positions and every chosen zaap', () => {
    const settings = settingsWith({
      customs: [atelier],
      zaapOn: { '12': true, '40': false, c1: false, c404: true },
      zaapFor: { '12': { x: 5, y: -18 } },
    });
    const next = clearZaapChoices(settings);
    expect([next.zaapOn, next.zaapFor]).toEqual([{ c1: false }, { '12': { x: 5, y: -18 } }]);
  });
});

describe('custom positions', () => {
  const draft = (overrides: Partial<CustomPositionDraft> = {}): CustomPositionDraft => ({
    id: null,
    name: 'Forge',
    coordinates: { x: 4, y: -18 },
    icon: 'anvil',
    color: '#DD11CB',
    zaap: null,
    useZaap: true,
    ...overrides,
  });

  it('a new position goes at the end of customs and of the current favourites', () => {
    const settings = withFavorites([12, 999], { customs: [atelier] });
    const saved = saveCustomPosition(settings, draft({ zaap: { x: 5, y: -18 }, useZaap: false }), itemsFor(settings), 'cnew');
    expect(saved.position).toEqual({
      id: 'cnew', kind: 'position', name: 'Forge', x: 4, y: -18, icon: 'anvil', color: '#dd11cb', zaap: { x: 5, y: -18 },
    });
    expect(saved.addedToFavorites).toBe(true);
    expect(saved.settings.customs.map((record) => record.id)).toEqual(['c1', 'cnew']);
    expect(currentProfile(saved.settings).favorites).toEqual([12, 'cnew']);
    expect(saved.settings.zaapOn).toEqual({ cnew: false });
  });

  it('an edited position stays in place and in the favourites where it was', () => {
    const second = { ...atelier, id: 'c2', name: 'Mine' };
    const settings = withFavorites(['c1', 12, 999], { customs: [atelier, second] });
    const saved = saveCustomPosition(settings, draft({ id: 'c1', name: 'Atelier 2' }), itemsFor(settings), 'cnew');
    expect(saved.addedToFavorites).toBe(false);
    expect(saved.settings.customs.map((record) => [record.id, record.name])).toEqual([['c1', 'Atelier 2'], ['c2', 'Mine']]);
    expect(currentProfile(saved.settings).favorites).toEqual(['c1', 12, 999]);
    expect(saved.settings.zaapOn).toEqual({ c1: true });
  });

  test.each([
    ['blank, on a named zaap', '  ', { x: 5, y: -18 }, 'fr', 'Zaap Port'],
    ['blank, on a zaap without names', '', { x: -2, y: 0 }, 'fr', 'Position -2,0'],
    ['blank, nowhere special, in French', '', { x: 4, y: -18 }, 'fr', 'Position 4,-18'],
    ['blank, nowhere special, in Spanish', '', { x: 4, y: -18 }, 'es', 'Posición 4,-18'],
    ['with blanks around it', '  Forge ', { x: 4, y: -18 }, 'fr', 'Forge'],
    ['45 characters long', 'n'.repeat(45), { x: 4, y: -18 }, 'fr', 'n'.repeat(40)],
    ['cut inside an emoji', `${'n'.repeat(39)}😀`, { x: 4, y: -18 }, 'fr', 'n'.repeat(39)],
  ] as const)('a name %s is stored as %j', (_label, name, coordinates, lang, expected) => {
    const settings = settingsWith();
    const saved = saveCustomPosition(settings, draft({ name, coordinates }), itemsFor(settings, lang), 'cnew');
    expect(saved.position.name).toBe(expected);
  });

  it('an unusable colour is stored as amber', () => {
    const settings = settingsWith();
    expect(saveCustomPosition(settings, draft({ color: 'blue' }), itemsFor(settings), 'c9').position.color).toBe('#efb504');
  });

  it('deleting a position removes it from customs, every profile and zaapOn', () => {
    const settings = settingsWith({
      customs: [atelier, { ...atelier, id: 'c2' }],
      profiles: [profile('a', 'A', ['c1', 12, 'c1']), profile('b', 'B', ['c2', 'c1'])],
      zaapOn: { c1: true, c2: false, '12': true },
    });
    const next = deleteCustomPosition(settings, 'c1');
    expect(next.customs.map((record) => record.id)).toEqual(['c2']);
    expect(next.profiles.map((entry) => entry.favorites)).toEqual([[12], ['c2']]);
    expect(next.zaapOn).toEqual({ c2: false, '12': true });
  });

  it('deleting an unknown position leaves the document as it was', () => {
    const settings = settingsWith({ customs: [atelier] });
    expect(deleteCustomPosition(settings, 'c9')).toBe(settings);
  });
});

describe('NPC corrections', () => {
  const alma = (settings: Settings) => itemsFor(settings).byId.get(12)!;

  test.each([
    ['to a new cell with a zaap', { x: 7, y: 7 }, { x: 5, y: -18 }, true, { '12': { x: 7, y: 7 } }, { '12': { x: 5, y: -18 } }],
    ['back to the original cell without a zaap', { x: 4, y: -16 }, null, false, {}, {}],
    ['back to the original cell with a zaap', { x: 4, y: -16 }, { x: -2, y: 0 }, true, {}, { '12': { x: -2, y: 0 } }],
  ])('correcting %s', (_label, coordinates, zaap, useZaap, fixes, zaapFor) => {
    const settings = settingsWith({ fixes: { '12': { x: 1, y: 1 } }, zaapFor: { '12': { x: 0, y: 0 } } });
    const next = saveCorrection(settings, alma(settings), { coordinates, zaap, useZaap });
    expect([next.fixes, next.zaapFor, next.zaapOn]).toEqual([fixes, zaapFor, { '12': useZaap }]);
  });

  it('compares with the original cell even when the NPC is already corrected', () => {
    const settings = settingsWith({ fixes: { '12': { x: 7, y: 7 } } });
    const next = saveCorrection(settings, alma(settings), { coordinates: { x: 7, y: 7 }, zaap: null, useZaap: true });
    expect(next.fixes).toEqual({ '12': { x: 7, y: 7 } });
  });

  it('restoring the original removes the NPC from fixes, zaapFor and zaapOn only', () => {
    const settings = settingsWith({
      fixes: { '12': { x: 1, y: 1 }, '40': { x: 2, y: 2 } },
      zaapFor: { '12': { x: 5, y: -18 } },
      zaapOn: { '12': false, c1: true },
    });
    const next = restoreOriginal(settings, 12);
    expect([next.fixes, next.zaapFor, next.zaapOn]).toEqual([{ '40': { x: 2, y: 2 } }, {}, { c1: true }]);
  });
});

describe('simple settings', () => {
  const base = settingsWith();
  test.each([
    ['language "de"', setLanguage(base, 'de').language, 'de'],
    ['language "pt" is refused', setLanguage(base, 'pt').language, null],
    ['theme', setTheme(base, 'night').theme, 'night'],
    ['a theme id over 40 characters is refused', setTheme(base, 'n'.repeat(41)).theme, 'standard'],
    ['header "block"', setHeaderStyle(base, 'block').header, 'block'],
    ['header anything else', setHeaderStyle(setHeaderStyle(base, 'block'), 'tinted').header, 'banner'],
    ['opacity 30 %', setOpacity(base, 30).opacity, 0.3],
    ['opacity 75 %', setOpacity(base, 75).opacity, 0.75],
    ['opacity beyond the slider is held to it', setOpacity(base, 20).opacity, 0.3],
    ['zaap default off', setZaapDefault(base, false).zaapDefault, false],
    ['anti lag 5', setAntiLag(base, 5).antiLag, 5],
    ['anti lag 6 is refused', setAntiLag(base, 6).antiLag, 2],
    ['anti lag 2.5 is refused', setAntiLag(base, 2.5).antiLag, 2],
  ])('%s', (_label, actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe('every change keeps the document valid', () => {
  const ids = fc.constantFrom<ItemId>(12, 40, 999, '12', 'c1', 'c2', 'zaap-501', 'zaap-502');
  const profileIds = fc.constantFrom('p1', 'p2', 'p3', 'zz');
  const cell = fc.record({ x: fc.integer({ min: -20, max: 20 }), y: fc.integer({ min: -20, max: 20 }) });
  const text = fc.string({ maxLength: 50, unit: fc.constantFrom('a', ' ', '😀', '\u00e9', '\n') });
  const change = fc.oneof(
    fc.tuple(fc.constant('add'), profileIds).map(([, id]) => (s: Settings) => addProfile(s, `${id}x`, 'fr')),
    fc.tuple(profileIds, text).map(([id, name]) => (s: Settings) => renameProfile(s, id, name, 'en')),
    profileIds.map((id) => (s: Settings) => deleteProfile(s, id)),
    profileIds.map((id) => (s: Settings) => switchProfile(s, id)),
    ids.map((id) => (s: Settings) => toggleFavorite(s, itemsFor(s), id)),
    fc.tuple(ids, ids).map(([a, b]) => (s: Settings) => moveFavorite(s, itemsFor(s), a, b)),
    fc.tuple(text, cell, fc.option(cell), fc.boolean(), fc.option(fc.constantFrom('c1', 'c2'))).map(
      ([name, coordinates, zaap, useZaap, id]) =>
        (s: Settings) =>
          saveCustomPosition(s, { id, name, coordinates, icon: 'gem', color: '#abc', zaap, useZaap }, itemsFor(s), 'c1').settings,
    ),
    fc.constantFrom('c1', 'c2').map((id) => (s: Settings) => deleteCustomPosition(s, id)),
    fc.tuple(cell, fc.option(cell), fc.boolean()).map(
      ([coordinates, zaap, useZaap]) =>
        (s: Settings) =>
          saveCorrection(s, itemsFor(s).byId.get(12)!, { coordinates, zaap, useZaap }),
    ),
    fc.tuple(fc.constantFrom(12, 'c1', 'zaap-501'), fc.option(cell)).map(
      ([id, zaap]) =>
        (s: Settings) =>
          chooseZaap(s, { id, kind: typeof id === 'number' ? 'npc' : id === 'c1' ? 'position' : 'zaap' }, zaap),
    ),
    fc.constant((s: Settings) => clearZaapChoices(s)),
    fc.integer({ min: 0, max: 120 }).map((percent) => (s: Settings) => setOpacity(s, percent)),
    fc.integer({ min: -1, max: 7 }).map((repeat) => (s: Settings) => setAntiLag(s, repeat)),
  );

  it('repairing the result of any sequence of changes changes nothing', () => {
    fc.assert(
      fc.property(fc.array(change, { maxLength: 12 }), (changes) => {
        let settings = withFavorites([12, 'c1']);
        for (const apply of changes) {
          settings = apply(settings);
          expect(repairSettings(JSON.parse(JSON.stringify(settings)), 'fr')).toEqual(settings);
        }
      }),
      { numRuns: 200 },
    );
  });
});
