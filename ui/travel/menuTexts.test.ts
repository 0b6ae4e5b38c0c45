import { describe, expect, test } from 'vitest';
import { buildIndex } from '../gamedata/catalogIndex';
import type { Settings } from '../settings/document';
import type { ActionKind } from '../settings/messages';
import { messagesFor } from '../settings/messages';
import { buildItems, type ListItem } from './items';
import {
  copyEntries,
  copyNotice,
  goThroughZaapEntry,
  otherPositionEntries,
  routeHint,
  ZAAP_MENU_SIZE,
  zaapChosenNotice,
  zaapMenu,
  zaapToggleTexts,
} from './menuTexts';
import { catalog, cell, names, npc, settingsWith, WORLD_INDEX } from './testing/fixture';

const fr = messagesFor('fr');

function itemOf(settings: Settings, id: number | string): ListItem {
  return buildItems(WORLD_INDEX, settings, 'fr').byId.get(id) as ListItem;
}

describe('copy entries of the item menu', () => {
  test('offer both, travel, zaap, position and name, each hinted with what it copies', () => {
    const settings = settingsWith({ zaapOn: { '7': false } });
    expect(copyEntries(itemOf(settings, 7), settings, fr)).toEqual([
      { action: 'both', label: '/zaap + /travel', hint: '/zaap 5,-18;/zaap 5,-18;/travel 4,-16', enabled: true },
      { action: 'travel', label: '/travel', hint: '/travel 4,-16', enabled: true },
      { action: 'zaap', label: '/zaap', hint: '/zaap 5,-18', enabled: true },
      { action: 'pos', label: 'Position', hint: '[4,-16]', enabled: true },
      { action: 'name', label: 'Nom', hint: 'Éléonore', enabled: true },
    ]);
  });

  test('an item without a place can only copy its name', () => {
    const entries = copyEntries(itemOf(settingsWith(), 130), settingsWith(), fr);
    expect(entries.filter((entry) => entry.enabled).map((entry) => entry.action)).toEqual(['name']);
  });

  test('an item without a zaap cannot copy both or zaap', () => {
    const base = buildIndex(catalog({ npcs: [npc(3, names('Ana'), [cell(1, 2, 1)])] }));
    const item = buildItems(base, settingsWith(), 'en').byId.get(3) as ListItem;
    const entries = copyEntries(item, settingsWith(), messagesFor('en'));
    expect(entries.filter((entry) => !entry.enabled).map((entry) => entry.action)).toEqual(['both', 'zaap']);
  });

  test('other positions copy a route to each further place', () => {
    expect(otherPositionEntries(itemOf(settingsWith(), 7), settingsWith(), fr)).toMatchObject([
      { label: 'Autre position', hint: '/zaap -2,0;/zaap -2,0;/travel -3,12', place: { x: -3, y: 12 } },
    ]);
    expect(otherPositionEntries(itemOf(settingsWith(), 12), settingsWith(), fr)).toEqual([]);
  });
});

describe('route hints', () => {
  test.each([
    ['a zaap route keeps its travel command apart', '/zaap 9,-10;/zaap 9,-10;/travel 11,-6', { lead: '/zaap 9,-10;/zaap 9,-10;', target: '/travel 11,-6' }],
    ['one zaap command before the travel', '/zaap -2,0;/travel -3,12', { lead: '/zaap -2,0;', target: '/travel -3,12' }],
    ['a travel command alone has nothing to split', '/travel 4,-16', null],
    ['a zaap command alone has nothing to split', '/zaap 5,-18', null],
  ])('%s', (_case, route, expected) => {
    const hint = routeHint(route);
    expect(hint).toEqual(expected);
    if (hint) expect(hint.lead + hint.target).toBe(route);
  });
});

describe('copy notices', () => {
  test.each<[ActionKind, string]>([
    ['go', '/travel 1,1'],
    ['both', '/travel 1,1'],
    ['travel', 'Travel copié'],
    ['zaap', 'Zaap copié'],
    ['pos', 'Position copiée'],
    ['name', 'Nom copié'],
  ])('after %s the notice reads %j', (action, expected) => {
    expect(copyNotice(action, '/travel 1,1', fr)).toBe(expected);
  });
});

describe('the change-zaap list', () => {
  test('without an own choice the advised entry is marked, then the nearest zaaps of its world', () => {
    const menu = zaapMenu(WORLD_INDEX, itemOf(settingsWith(), 7), settingsWith(), 'fr', fr);
    expect(menu.advised).toEqual({ zaap: { x: 5, y: -18 }, label: 'Conseillé', hint: 'Cité d’Astrub', marked: true });
    expect(menu.nearby).toEqual([
      { zaap: { x: 5, y: -18 }, label: 'Cité d’Astrub', hint: '[5,-18] · 3', marked: false },
      { zaap: { x: 7, y: -4 }, label: 'Port de Madrestam', hint: '[7,-4] · 15', marked: false },
      { zaap: { x: -2, y: 0 }, label: 'Forêt d’Amakna', hint: '[-2,0] · 22', marked: false },
    ]);
  });

  test('an own choice marks its entry instead of the advised one', () => {
    const settings = settingsWith({ zaapFor: { '7': { x: 7, y: -4 } } });
    const menu = zaapMenu(WORLD_INDEX, itemOf(settings, 7), settings, 'fr', fr);
    expect(menu.advised?.marked).toBe(false);
    expect(menu.nearby.filter((entry) => entry.marked).map((entry) => entry.zaap)).toEqual([{ x: 7, y: -4 }]);
  });

  test('a corrected NPC lists from its corrected place and names its uncorrected advice', () => {
    const settings = settingsWith({ fixes: { '7': { x: 7, y: -5 } } });
    const menu = zaapMenu(WORLD_INDEX, itemOf(settings, 7), settings, 'en', messagesFor('en'));
    expect(menu.advised?.hint).toBe('Astrub City');
    expect(menu.nearby[0]).toMatchObject({ zaap: { x: 7, y: -4 }, hint: '[7,-4] · 1' });
  });

  test('an NPC on another world map lists that world’s zaaps', () => {
    const menu = zaapMenu(WORLD_INDEX, itemOf(settingsWith(), 121), settingsWith(), 'fr', fr);
    expect(menu.nearby.map((entry) => entry.label)).toEqual(['Village enseveli']);
  });

  test(`lists at most ${ZAAP_MENU_SIZE} zaaps`, () => {
    const zaaps = Array.from({ length: 12 }, (_, i) => cell(i, 0, 1, 1, 100 + i));
    const base = buildIndex(catalog({ zaaps, npcs: [npc(3, names('Ana'), [cell(0, 1, 1)])] }));
    const item = buildItems(base, settingsWith(), 'fr').byId.get(3) as ListItem;
    const menu = zaapMenu(base, item, settingsWith(), 'fr', fr);
    expect(menu.nearby.map((entry) => entry.hint)).toEqual(
      Array.from({ length: ZAAP_MENU_SIZE }, (_, i) => `[${i},0] · ${i + 1}`),
    );
  });

  test('an item without a place has no advised entry and no list', () => {
    expect(zaapMenu(WORLD_INDEX, itemOf(settingsWith(), 130), settingsWith(), 'fr', fr)).toEqual({
      advised: null,
      nearby: [],
    });
  });
});

describe('the go-through-zaap entry', () => {
  test.each([
    ['used', settingsWith(), { hint: 'Cité d’Astrub', marked: true, enabled: true, changeHint: '[5,-18]' }],
    ['switched off', settingsWith({ zaapOn: { '7': false } }), { hint: 'Cité d’Astrub', marked: false, enabled: true, changeHint: '[5,-18]' }],
  ])('for an item whose zaap is %s', (_, settings, expected) => {
    expect(goThroughZaapEntry(WORLD_INDEX, itemOf(settings, 7), settings, 'fr', fr)).toEqual(expected);
  });

  test('says there is none here when the item has no zaap', () => {
    expect(goThroughZaapEntry(WORLD_INDEX, itemOf(settingsWith(), 130), settingsWith(), 'fr', fr)).toEqual({
      hint: 'aucun ici',
      marked: false,
      enabled: false,
      changeHint: '',
    });
  });
});

describe('the zaap toggle', () => {
  test.each([
    ['on', settingsWith(), 'Zaap coché : Cité d’Astrub [5,-18]'],
    ['off', settingsWith({ zaapDefault: false }), 'Zaap décoché : Cité d’Astrub [5,-18]'],
  ])('names the zaap when %s', (_, settings, tooltip) => {
    expect(zaapToggleTexts(WORLD_INDEX, itemOf(settings, 7), settings, 'fr', fr)).toEqual({
      pressed: settings.zaapDefault,
      label: 'Passer par le zaap Cité d’Astrub [5,-18]',
      tooltip,
    });
  });

  test.each([
    ['a zaap item', 'zaap-501'],
    ['an item without a zaap', 130],
  ])('is absent for %s', (_, id) => {
    expect(zaapToggleTexts(WORLD_INDEX, itemOf(settingsWith(), id), settingsWith(), 'fr', fr)).toBeNull();
  });
});

describe('the notice after choosing a zaap', () => {
  test.each([
    ['a chosen zaap', { x: 7, y: -4 }, 'Éléonore : zaap Port de Madrestam [7,-4]'],
    ['the advice', null, 'Éléonore : zaap Cité d’Astrub [5,-18]'],
  ])('names %s', (_, chosen, expected) => {
    expect(zaapChosenNotice(WORLD_INDEX, itemOf(settingsWith(), 7), chosen, 'fr', fr)).toBe(expected);
  });
});
