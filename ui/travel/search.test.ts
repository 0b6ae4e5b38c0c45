import { describe, expect, test } from 'vitest';
import { buildIndex } from '../gamedata/catalogIndex';
import type { Language } from '../settings/language';
import { parseCoords } from './coords';
import { buildItems, npcItemsOf, type ListItem } from './items';
import { closeness, searchItems } from './search';
import { catalog, cell, custom, names, npc, settingsWith, WORLD_INDEX } from './testing/fixture';

// Every character with the Unicode White_Space property.
const UNICODE_BLANKS =
  '\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a' +
  '\u2028\u2029\u202f\u205f\u3000';

describe('parseCoords', () => {
  test.each([
    '4,-18',
    '4;-18',
    '4 -18',
    '[4,-18]',
    '[4,-18',
    '4,-18]',
    ' [ 4 , -18 ] ',
    '4 , -18',
    '4  -18',
    '\u00a04,-18\u2003',
    '\t4;-18\n',
    '004,-018',
  ])('reads %j as the pair 4,-18', (text) => {
    expect(parseCoords(text)).toEqual({ x: 4, y: -18 });
  });

  test.each([
    ['-3,-12', { x: -3, y: -12 }],
    ['0,0', { x: 0, y: 0 }],
    ['-0,5', { x: 0, y: 5 }],
  ])('reads %j', (text, expected) => {
    expect(parseCoords(text)).toEqual(expected);
    expect(Object.is(parseCoords(text)?.x, -0)).toBe(false);
  });

  test.each([
    ['two separators', '4,,-18'],
    ['comma and semicolon', '4,;-18'],
    ['a tab as the only separator', '4\t-18'],
    ['a decimal point', '4.5,-18'],
    ['a single number', '4'],
    ['three numbers', '4,-18,2'],
    ['a loose minus sign', '4 - 18'],
    ['a plus sign', '+4,18'],
    ['a letter after the pair', '4,-18a'],
    ['two opening brackets', '[[4,-18]'],
    ['non-ASCII digits', '٤,١٨'],
    ['nothing', ''],
    ['a number beyond exact integers', '90071992547409930,1'],
  ])('%s is not a pair', (_, text) => {
    expect(parseCoords(text)).toBeNull();
  });

  test.each([...UNICODE_BLANKS])('the blank %j may stand anywhere around brackets, numbers and separator', (blank) => {
    expect(parseCoords(`${blank}[${blank}4${blank},${blank}-18${blank}]${blank}`)).toEqual({ x: 4, y: -18 });
    expect(parseCoords(`${blank}4 ${blank}-18${blank}`)).toEqual({ x: 4, y: -18 });
  });

  test.each([
    ['a byte order mark', '\ufeff'],
    ['a zero-width space', '\u200b'],
    ['the Mongolian vowel separator', '\u180e'],
  ])('%s is no blank', (_, lookAlike) => {
    expect(parseCoords(`${lookAlike}4,-18`)).toBeNull();
    expect(parseCoords(`4,-18${lookAlike}`)).toBeNull();
    expect(parseCoords(`4${lookAlike},-18`)).toBeNull();
  });

  test.each([
    [' ', true],
    [',', true],
    [';', true],
    ['\u3000,\u0085', true],
    ['\t \t', true],
    ['\u00a0 \u2028', true],
    ['\t', false],
    ['\u00a0', false],
    ['\u3000\u0085', false],
    ['\ufeff', false],
    [', ;', false],
    ['', false],
  ])('between the numbers, %j separates: %s', (between, separates) => {
    expect(parseCoords(`4${between}-18`)).toEqual(separates ? { x: 4, y: -18 } : null);
  });

  test.each([
    ['a long run of blanks between the numbers', `4${' '.repeat(5_000)}-18`, { x: 4, y: -18 }],
    ['a long run of blanks and no second number', `4${' '.repeat(5_000)}x`, null],
    ['a long run of digits and no separator', `${'1'.repeat(5_000)}x`, null],
  ])('%s', (_, text, expected) => {
    expect(parseCoords(text)).toEqual(expected);
  });
});

describe('closeness', () => {
  test.each([
    ['otomai', 'otomai', 0],
    ['otomai l ancien', 'otomai', 1],
    ['le vieil otomai', 'otomai', 2],
    ['grotomai', 'otomai', 3],
    ['eleonore', 'otomai', 4],
    ['le vieil otomai', 'vieil otomai', 2],
  ])('%j against %j is %i', (name, query, expected) => {
    expect(closeness(name, query)).toBe(expected);
  });
});

function ids(items: readonly ListItem[]): (number | string)[] {
  return items.map((item) => item.id);
}

describe('text queries', () => {
  const collection = buildItems(WORLD_INDEX, settingsWith(), 'fr');
  const search = (query: string, lang: Language = 'fr') => ids(searchItems(collection.items, query, lang));

  test.each(['', '   ', '’', "'", ' - _ . '])('%j finds nothing', (query) => {
    expect(search(query)).toEqual([]);
  });

  test.each([
    ['ELEONORE', 'éléonore'],
    ['OTOMAI', 'Otomaï'],
    ['foret d amakna', 'Forêt d’Amakna'],
    ['CITE-D ASTRUB', 'cité d’astrub'],
  ])('%j and %j find the same items', (plain, accented) => {
    expect(search(plain)).toEqual(search(accented));
    expect(search(plain).length).toBeGreaterThan(0);
  });

  test('words match in any order and in different parts of the key', () => {
    expect(search('foret otomai')).toEqual([120]);
    expect(search('otomai foret')).toEqual([120]);
    expect(search('amakna otomai')).toEqual([12, 120]);
  });

  test('a word may match inside a longer word', () => {
    expect(search('leono')).toEqual([7]);
  });

  test('every word must match', () => {
    expect(search('otomai frigost')).toEqual([121]);
    expect(search('otomai nowhere')).toEqual([]);
  });

  test('NPCs rank by closeness of their name, then having a place, then name, then list order', () => {
    // 12 and 130 share the exact name; 12 has a place. 120 starts with it, 121 has it as a later
    // word, 122 inside a word; zaaps of sub-areas matching nothing are left out.
    expect(search('otomai')).toEqual([12, 130, 120, 121, 122]);
  });

  test('an NPC given a place by a correction ranks among the NPCs that have one', () => {
    const base = buildIndex(catalog({ npcs: [npc(1, names('Bob Bar'), [cell(0, 0, 1)]), npc(2, names('Ann Bar'))] }));
    const plain = buildItems(base, settingsWith(), 'fr');
    const fixed = buildItems(base, settingsWith({ fixes: { '2': { x: 5, y: 5 } } }), 'fr');
    expect(ids(searchItems(plain.items, 'bar', 'fr'))).toEqual([1, 2]);
    expect(ids(searchItems(fixed.items, 'bar', 'fr'))).toEqual([2, 1]);
  });

  test('an NPC found only through a zone ranks after those found by name', () => {
    // "madrestam" is the zone of NPC 12 and of a zaap; nothing is named after it.
    expect(search('madrestam')).toEqual(['zaap-503', 12]);
  });

  test('own positions come before zaaps, and zaaps before NPCs, whatever their closeness', () => {
    const base = buildIndex(
      catalog({
        npcs: [npc(1, names('Cave'), [cell(0, 0, 1)])],
        zaaps: [cell(0, 0, 1, 1, 600)],
        subAreas: [{ id: 1, areaId: 1, zaapMapId: null, name: names('Cave du Nord') }],
      }),
    );
    const withOwn = buildItems(base, settingsWith({ customs: [custom('c1', 'Ma cave', 30, 30)] }), 'fr');
    expect(ids(searchItems(withOwn.items, 'cave', 'fr'))).toEqual(['c1', 'zaap-600', 1]);
  });

  test('an id typed alone finds that NPC and every NPC whose key holds those digits', () => {
    expect(search('12')).toEqual([122, 121, 12, 120]);
  });

  test('names from every catalog language are searchable whatever the interface language', () => {
    expect(search('madrestam harbour')).toEqual(['zaap-503', 12]);
    expect(search('joaquim', 'en')).toEqual([140]);
  });
});

describe('ligatures', () => {
  const base = buildIndex(
    catalog({
      npcs: [
        npc(1, names('Öde Sanscœur'), [cell(0, 0, 1)]),
        npc(2, names('Ælis der Straße'), [cell(1, 0, 1)]),
        npc(3, names('Oetker'), [cell(2, 0, 1)]),
      ],
    }),
  );
  const collection = buildItems(base, settingsWith(), 'fr');
  const search = (query: string) => ids(searchItems(collection.items, query, 'fr'));

  test.each([
    ['sanscoeur', [1]],
    ['SANSCŒUR', [1]],
    ['ode sansc', [1]],
    ['aelis strasse', [2]],
    ['Æ', [2]],
    ['straße', [2]],
    ['oe', [3, 1]],
  ])('%j finds %j', (query, expected) => {
    expect(search(query)).toEqual(expected);
  });
});

describe('ordering by name', () => {
  const base = buildIndex(
    catalog({
      npcs: [
        npc(1, names('Zoé Bar'), [cell(0, 0, 1)]),
        npc(2, names('Élise Bar'), [cell(0, 0, 1)]),
        npc(3, names('elise Bar'), [cell(0, 0, 1)]),
        npc(4, names('Adam Bar'), [cell(0, 0, 1)]),
        npc(5, names('Élise Bar'), [cell(0, 0, 1)]),
        npc(6, names('Ödön Bar', { de: 'Ödön Bar' }), [cell(0, 0, 1)]),
      ],
    }),
  );

  test.each<Language>(['fr', 'en', 'de', 'es'])('equal closeness sorts by the %s collation, equal names in list order', (lang) => {
    const collection = buildItems(base, settingsWith(), lang);
    const found = ids(searchItems(collection.items, 'bar', lang));
    const collator = new Intl.Collator(lang);
    const expected = [...collection.items]
      .map((item, index) => ({ item, index }))
      .sort((a, b) => collator.compare(a.item.name, b.item.name) || a.index - b.index)
      .map(({ item }) => item.id);
    expect(found).toEqual(expected);
    expect(found.indexOf(2)).toBeLessThan(found.indexOf(5));
  });

  test('items that were not built here sort the same way as built ones', () => {
    const collection = buildItems(WORLD_INDEX, settingsWith({ customs: [custom('c1', 'Zone', 4, -16)] }), 'fr');
    const copies = collection.items.map((item) => ({ ...item }));
    for (const query of ['otomai', 'a', 'e', '4,-16', 'zaap', 'position']) {
      expect(ids(searchItems(copies, query, 'fr'))).toEqual(ids(searchItems(collection.items, query, 'fr')));
    }
  });

  test('searching in another language than the items were built for still sorts by that language', () => {
    const collection = buildItems(base, settingsWith(), 'fr');
    const collator = new Intl.Collator('de');
    const found = searchItems(collection.items, 'bar', 'de').map((item) => item.name);
    expect(found).toEqual([...found].sort((a, b) => collator.compare(a, b)));
  });
});

describe('typing', () => {
  const collection = buildItems(WORLD_INDEX, settingsWith({ customs: [custom('c1', 'Otomaï chez moi', 1, 1)] }), 'fr');

  test.each([
    ['a query typed letter by letter', ['o', 'ot', 'oto', 'otom', 'otoma', 'otomai', 'otomai ', 'otomai l', 'otomai la']],
    ['letters removed again', ['otomai l', 'otomai', 'oto', 'o', 'e', 'el', 'ele']],
    ['a query replaced by another', ['grot', 'madrestam', 'mad', 'madr harbour', '12', '120']],
    ['a coordinate pair between text queries', ['4', '4,-16', '4,-1', '4', '4,']],
  ])('%s gives at each step what a fresh search gives', (_, steps) => {
    for (const query of steps) {
      const fresh = [...collection.items];
      expect(ids(searchItems(collection.items, query, 'fr'))).toEqual(ids(searchItems(fresh, query, 'fr')));
    }
  });
});

describe('coordinate queries', () => {
  const settings = settingsWith({
    customs: [custom('c2', 'Ma maison', 4, -16), custom('c1', 'Atelier', 4, -16)],
    fixes: { '12': { x: 1, y: 1 } },
  });
  const collection = buildItems(WORLD_INDEX, settings, 'fr');
  const search = (query: string) => ids(searchItems(collection.items, query, 'fr'));

  test('lists own positions, then zaaps, then NPCs at that cell, each group by name', () => {
    expect(search('4,-16')).toEqual(['c1', 'c2', 7, 122]);
  });

  test.each(['[4; -16]', ' 4 -16 ', '4,-16]'])('%j is the same coordinate query', (query) => {
    expect(search(query)).toEqual(['c1', 'c2', 7, 122]);
  });

  test('finds a zaap at its own cell', () => {
    expect(search('5,-18')).toEqual(['zaap-501']);
  });

  test('finds an NPC at any of its positions', () => {
    expect(search('-3,12')).toEqual([7]);
  });

  test('a corrected NPC is found at the corrected cell and no longer at its catalog cell', () => {
    expect(search('1,1')).toEqual([12]);
    expect(search('6,-5')).toEqual([]);
  });

  test('a cell where nothing stands finds nothing', () => {
    expect(search('100,100')).toEqual([]);
  });

  test('a text that is not a pair is searched as text', () => {
    expect(search('4')).toEqual([140]);
  });
});

describe('the NPC chooser', () => {
  test('searching NPC items only leaves out zaaps and own positions', () => {
    const collection = buildItems(WORLD_INDEX, settingsWith({ customs: [custom('c1', 'Astrub', 4, -16)] }), 'fr');
    expect(ids(searchItems(npcItemsOf(collection), 'astrub', 'fr'))).toEqual([7, 122]);
    expect(npcItemsOf(collection)).toBe(npcItemsOf(collection));
  });
});
