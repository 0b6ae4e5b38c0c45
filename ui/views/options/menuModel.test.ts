import { describe, expect, it } from 'vitest';
import { messagesFor } from '../../settings/messages';
import type { Settings } from '../../settings/document';
import { zaapToggleTexts } from '../../travel/menuTexts';
import { TEST_INDEX, testItems, testSettings } from '../editors/testCatalog';
import { itemMenuModel } from './menuModel';

const t = messagesFor('fr');

function menuOf(id: number | string, settings: Settings = testSettings(), isFavorite = false) {
  const item = testItems(settings).byId.get(id);
  if (!item) throw new Error(`no item ${id}`);
  return itemMenuModel(item, { settings, base: TEST_INDEX, lang: 'fr', t, isFavorite });
}

describe('item options menu', () => {
  it('an NPC without position offers only the name copy, no zaap group, and its correction', () => {
    const menu = menuOf(1);
    expect(menu.favorite.label).toBe('Ajouter aux favoris');
    expect(menu.copies.map((entry) => [entry.label, entry.enabled, entry.hint])).toEqual([
      ['/zaap + /travel', false, 'Sans Lieu'],
      ['/travel', false, 'Sans Lieu'],
      ['/zaap', false, 'Sans Lieu'],
      ['Position', false, 'Sans Lieu'],
      ['Nom', true, 'Sans Lieu'],
    ]);
    expect(menu.otherPositions).toEqual([]);
    expect(menu.zaapGroup).toBeNull();
    expect(menu.edit).toEqual({ label: 'Corriger ce PNJ' });
  });

  it('a zaap has neither zaap group nor edit entry', () => {
    const menu = menuOf('zaap-1');
    expect(menu.zaapGroup).toBeNull();
    expect(menu.edit).toBeNull();
    expect(menu.copies.find((entry) => entry.kind === 'both')?.hint).toBe('/zaap 5,-18');
  });

  it('an NPC with three positions lists the two others in order, each with its route', () => {
    const menu = menuOf(2);
    expect(menu.otherPositions.map((entry) => [entry.label, entry.hint])).toEqual([
      ['Autre position', '/zaap -2,0;/zaap -2,0;/travel -1,1'],
      ['Autre position', '/zaap -26,-36;/zaap -26,-36;/travel -25,-36'],
    ]);
    expect(menu.copies.map((entry) => [entry.kind, entry.enabled, entry.hint])).toEqual([
      ['both', true, '/zaap 5,-18;/zaap 5,-18;/travel 4,-16'],
      ['travel', true, '/travel 4,-16'],
      ['zaap', true, '/zaap 5,-18'],
      ['pos', true, '[4,-16]'],
      ['name', true, 'Trois Lieux'],
    ]);
    expect(menu.edit).toEqual({ label: 'Corriger ce PNJ' });
  });

  it('the other positions\' routes are split before their travel targets; the copy entries\' hints are not', () => {
    const menu = menuOf(2);
    expect(menu.otherPositions.map((entry) => entry.route)).toEqual([
      { lead: '/zaap -2,0;/zaap -2,0;', target: '/travel -1,1' },
      { lead: '/zaap -26,-36;/zaap -26,-36;', target: '/travel -25,-36' },
    ]);
    expect(menu.copies.map((entry) => entry.route)).toEqual([null, null, null, null, null]);
  });

  it('a favourite offers its removal', () => {
    expect(menuOf(3, testSettings(), true).favorite).toEqual({ label: 'Retirer des favoris', isFavorite: true });
  });

  it.each([
    ['follows the default', {}, true],
    ['is unticked', { zaapOn: { '3': false } }, false],
  ])('the go-through entry is checked when the NPC uses its zaap (%s)', (_name, changes, checked) => {
    const goThrough = menuOf(3, testSettings(changes)).zaapGroup?.goThrough;
    expect(goThrough).toEqual({ label: 'Passer par le zaap', hint: 'Cité d’Astrub', enabled: true, checked });
  });

  it('the change-zaap list: the advised entry, then the zaaps of the world map by distance', () => {
    const change = menuOf(3).zaapGroup?.change;
    expect(change?.hint).toBe('[5,-18]');
    expect(change?.advised).toEqual({ key: 'advised', label: 'Conseillé', hint: 'Cité d’Astrub', checked: true, zaap: null });
    expect(change?.zaaps.map((entry) => [entry.label, entry.hint, entry.checked])).toEqual([
      ['Cité d’Astrub', '[5,-18] · 3', false],
      ['Village', '[-2,0] · 22', false],
      ['Bonta', '[-26,-36] · 50', false],
    ]);
  });

  it('an own zaap choice is checked instead of the advised entry and becomes the item zaap', () => {
    const change = menuOf(3, testSettings({ zaapFor: { '3': { x: -2, y: 0 } } })).zaapGroup?.change;
    expect(change?.advised?.checked).toBe(false);
    expect(change?.hint).toBe('[-2,0]');
    expect(change?.zaaps.filter((entry) => entry.checked).map((entry) => entry.zaap)).toEqual([{ x: -2, y: 0 }]);
  });
});

describe('zaap button', () => {
  it.each([
    ['on by default', {}, true, 'Zaap coché : Cité d’Astrub [5,-18]'],
    ['unticked', { zaapOn: { '3': false } }, false, 'Zaap décoché : Cité d’Astrub [5,-18]'],
  ])('an NPC %s', (_name, changes, pressed, tooltip) => {
    const settings = testSettings(changes);
    const item = testItems(settings).byId.get(3)!;
    expect(zaapToggleTexts(TEST_INDEX, item, settings, 'fr', t)).toEqual({
      pressed,
      label: 'Passer par le zaap Cité d’Astrub [5,-18]',
      tooltip,
    });
  });

  it.each([['a zaap', 'zaap-1'], ['an NPC without zaap', 1]])('is absent for %s', (_name, id) => {
    const settings = testSettings();
    const item = testItems(settings).byId.get(id)!;
    expect(zaapToggleTexts(TEST_INDEX, item, settings, 'fr', t)).toBeNull();
  });
});
