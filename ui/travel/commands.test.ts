import { describe, expect, test } from 'vitest';
import { buildIndex } from '../gamedata/catalogIndex';
import type { Settings } from '../settings/document';
import type { ActionKind } from '../settings/messages';
import { copyText, itemZaap } from './commands';
import { bracketCoords } from './coords';
import { buildItems, type ListItem } from './items';
import { cleanName, routeText } from './route';
import { catalog, cell, custom, names, npc, settingsWith, WORLD_INDEX } from './testing/fixture';

const DESTINATION = { x: 4, y: -16 };
const ZAAP = { x: 5, y: -18 };

describe('routeText', () => {
  test.each([
    ['one repeat', DESTINATION, ZAAP, true, 1, '/zaap 5,-18;/travel 4,-16'],
    ['two repeats', DESTINATION, ZAAP, true, 2, '/zaap 5,-18;/zaap 5,-18;/travel 4,-16'],
    [
      'five repeats',
      DESTINATION,
      ZAAP,
      true,
      5,
      '/zaap 5,-18;/zaap 5,-18;/zaap 5,-18;/zaap 5,-18;/zaap 5,-18;/travel 4,-16',
    ],
    ['the zaap not wanted', DESTINATION, ZAAP, false, 3, '/travel 4,-16'],
    ['no zaap', DESTINATION, null, true, 3, '/travel 4,-16'],
    ['the destination at the zaap, one repeat', ZAAP, ZAAP, true, 1, '/zaap 5,-18'],
    ['the destination at the zaap, five repeats', ZAAP, ZAAP, true, 5, '/zaap 5,-18'],
    ['negative coordinates', { x: -3, y: -12 }, { x: -10, y: -1 }, true, 1, '/zaap -10,-1;/travel -3,-12'],
    ['zero coordinates', { x: 0, y: 0 }, null, true, 2, '/travel 0,0'],
  ])('%s', (_, destination, zaap, useZaap, repeat, expected) => {
    expect(routeText(destination, zaap, useZaap, repeat)).toBe(expected);
  });
});

describe('cleanName', () => {
  test.each([
    ['a right-to-left override', 'Abc\u202Edef', 'Abcdef'],
    ['a line break and a carriage return', 'Abc\r\ndef', 'Abcdef'],
    ['a tab and a NUL', '\tA\u0000b', 'Ab'],
    ['C1 controls', 'A\u0085b\u009Fc', 'Abc'],
    ['every embedding, override and isolate', '\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069x', 'x'],
  ])('removes %s', (_, name, expected) => {
    expect(cleanName(name)).toBe(expected);
  });

  test.each([
    ['accents, apostrophes and spaces', 'Maître d’Éa  Île'],
    ['joiners and marks outside the removed ranges', 'A\u200Db\u200Ec\u200Fd'],
    ['emoji and other scripts', '👑 Ελένη 山田'],
  ])('keeps %s', (_, name) => {
    expect(cleanName(name)).toBe(name);
  });
});

describe('bracketCoords', () => {
  test.each([
    [{ x: 4, y: -18 }, '[4,-18]'],
    [{ x: -3, y: 0 }, '[-3,0]'],
    [null, ''],
    [undefined, ''],
  ])('%j gives %j', (point, expected) => {
    expect(bracketCoords(point)).toBe(expected);
  });
});

function itemOf(settings: Settings, id: number | string): ListItem {
  const item = buildItems(WORLD_INDEX, settings, 'fr').byId.get(id);
  if (item === undefined) throw new Error(`no item ${id}`);
  return item;
}

describe('copyText', () => {
  // NPC 7 stands at 4,-16 (zaap 5,-18 advised) and at -3,12 (zaap -2,0 advised).
  const zaapOff = settingsWith({ zaapOn: { '7': false } });
  const zaapOn = settingsWith({ zaapDefault: false, zaapOn: { '7': true }, antiLag: 1 });

  test.each<[string, Settings, ActionKind, string]>([
    ['go with the default', settingsWith(), 'go', '/zaap 5,-18;/zaap 5,-18;/travel 4,-16'],
    ['go with its zaap switched off', zaapOff, 'go', '/travel 4,-16'],
    ['go with its zaap switched on against the default', zaapOn, 'go', '/zaap 5,-18;/travel 4,-16'],
    ['go with the default off', settingsWith({ zaapDefault: false }), 'go', '/travel 4,-16'],
    ['both with its zaap switched off', zaapOff, 'both', '/zaap 5,-18;/zaap 5,-18;/travel 4,-16'],
    ['zaap', zaapOff, 'zaap', '/zaap 5,-18'],
    ['travel', settingsWith(), 'travel', '/travel 4,-16'],
    ['pos', settingsWith(), 'pos', '[4,-16]'],
    ['name', settingsWith(), 'name', 'Éléonore'],
  ])('an NPC: %s', (_, settings, action, expected) => {
    expect(copyText(itemOf(settings, 7), action, settings)).toBe(expected);
  });

  test('another place of the item uses that place and its advised zaap', () => {
    const item = itemOf(settingsWith(), 7);
    expect(copyText(item, 'go', settingsWith(), item.positions[1])).toBe('/zaap -2,0;/zaap -2,0;/travel -3,12');
    expect(copyText(item, 'pos', settingsWith(), item.positions[1])).toBe('[-3,12]');
  });

  test('a zaapFor choice applies to the first place only', () => {
    const settings = settingsWith({ zaapFor: { '7': { x: 7, y: -4 } } });
    const item = itemOf(settings, 7);
    expect(copyText(item, 'go', settings)).toBe('/zaap 7,-4;/zaap 7,-4;/travel 4,-16');
    expect(copyText(item, 'zaap', settings)).toBe('/zaap 7,-4');
    expect(copyText(item, 'go', settings, item.positions[1])).toBe('/zaap -2,0;/zaap -2,0;/travel -3,12');
  });

  test('a corrected NPC goes through the zaap advised for its corrected cell', () => {
    const settings = settingsWith({ fixes: { '7': { x: 6, y: -6 } }, antiLag: 1 });
    expect(copyText(itemOf(settings, 7), 'go', settings)).toBe('/zaap 7,-4;/travel 6,-6');
  });

  test('a corrected NPC with a zaap choice keeps the choice', () => {
    const settings = settingsWith({ fixes: { '7': { x: 6, y: -6 } }, zaapFor: { '7': { x: -2, y: 0 } }, antiLag: 1 });
    expect(copyText(itemOf(settings, 7), 'go', settings)).toBe('/zaap -2,0;/travel 6,-6');
  });

  test.each<ActionKind>(['go', 'both', 'travel', 'zaap', 'pos', 'name'])(
    'an item without any place copies its cleaned name for %s',
    (action) => {
      const base = buildIndex(catalog({ npcs: [npc(3, names('Ève\u202E\nla\u0007'))] }));
      const item = buildItems(base, settingsWith(), 'fr').byId.get(3) as ListItem;
      expect(copyText(item, action, settingsWith())).toBe('Èvela');
    },
  );

  test('a name holding a right-to-left override and a line break is copied without them', () => {
    const settings = settingsWith({ customs: [custom('c1', 'Ma\u202Eison\nhaute', 1, 1)] });
    expect(copyText(itemOf(settings, 'c1'), 'name', settings)).toBe('Maisonhaute');
  });

  describe('without any zaap in the catalog', () => {
    const base = buildIndex(catalog({ npcs: [npc(3, names('Ana'), [cell(-3, -12, 1)])] }));
    const item = buildItems(base, settingsWith(), 'fr').byId.get(3) as ListItem;

    test.each<[ActionKind, string]>([
      ['go', '/travel -3,-12'],
      ['both', '/travel -3,-12'],
      ['zaap', '/travel -3,-12'],
      ['travel', '/travel -3,-12'],
    ])('%s copies the travel command', (action, expected) => {
      expect(copyText(item, action, settingsWith())).toBe(expected);
    });
  });

  test.each<[ActionKind, string]>([
    ['go', '/zaap 5,-18'],
    ['both', '/zaap 5,-18'],
    ['zaap', '/zaap 5,-18'],
    ['travel', '/travel 5,-18'],
  ])('a zaap item copies %s as %j, even with the zaap default off', (action, expected) => {
    const settings = settingsWith({ zaapDefault: false, antiLag: 4 });
    expect(copyText(itemOf(settings, 'zaap-501'), action, settings)).toBe(expected);
  });

  test.each([
    ['its stored zaap', { x: -2, y: 0 }, '/zaap -2,0;/travel 6,-5'],
    ['the advised zaap', null, '/zaap 7,-4;/travel 6,-5'],
  ])('an own position goes through %s', (_, zaap, expected) => {
    const settings = settingsWith({ customs: [custom('c1', 'Forge', 6, -5, zaap)], antiLag: 1 });
    expect(copyText(itemOf(settings, 'c1'), 'go', settings)).toBe(expected);
  });

  test('an own position with its zaap switched off travels directly', () => {
    const settings = settingsWith({ customs: [custom('c1', 'Forge', 6, -5)], zaapOn: { c1: false } });
    expect(copyText(itemOf(settings, 'c1'), 'go', settings)).toBe('/travel 6,-5');
  });

  test('an NPC zaapOn entry does not leak to an own position with a digit id', () => {
    const settings = settingsWith({ customs: [custom('7x', 'Forge', 6, -5)], zaapOn: { '7': false } });
    expect(copyText(itemOf(settings, '7x'), 'go', settings)).toBe('/zaap 7,-4;/zaap 7,-4;/travel 6,-5');
  });
});

describe('itemZaap', () => {
  test('is null for a place the item does not have', () => {
    const item = itemOf(settingsWith(), 130);
    expect(itemZaap(item, settingsWith())).toBeNull();
  });

  test('a zaapFor entry for an NPC without a place gives no zaap', () => {
    const settings = settingsWith({ zaapFor: { '130': { x: 5, y: -18 } } });
    expect(itemZaap(itemOf(settings, 130), settings)).toBeNull();
  });
});
