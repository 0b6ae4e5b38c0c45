import { describe, expect, test } from 'vitest';
import type { LocalizedNames } from '../../gamedata/catalog';
import type { Place } from '../../gamedata/catalogIndex';
import type { ListItem } from '../../travel/items';
import { differingEnd, tilePlace, tileTells } from './placeDetail';

const t = { customPosition: 'Position perso' };
const names = (fr: string, de = fr): LocalizedNames => ({ fr, en: fr, de, es: fr, pt: fr });
const place = (x: number, y: number, subArea?: string | LocalizedNames, area?: string): Place => ({
  x,
  y,
  zaap: null,
  ...(subArea === undefined ? {} : { subArea: typeof subArea === 'string' ? names(subArea) : subArea }),
  ...(area === undefined ? {} : { area: names(area) }),
});

let nextId = 1;
function npc(name: string, ...positions: Place[]): ListItem {
  return { id: nextId++, kind: 'npc', name, icon: 'orb', color: '#efb504', positions, origin: positions[0] ?? null, searchKey: name };
}

/** The kinds of tells of a list, by position in it ('-' where a tile shows nothing more than its name). */
function tellsOf(items: ListItem[], lang: 'fr' | 'de' = 'fr'): string[] {
  const tells = tileTells(items, lang, t);
  return items.map((item) => tells.get(item)?.kind ?? '-');
}

describe('tileTells', () => {
  test.each([
    ['names seen once show nothing more', [npc('Ermite', place(1, 1, 'Plaine')), npc('Garde', place(1, 1, 'Plaine'))], ['-', '-']],
    ['a repeated name in different sub-areas shows them', [npc('Ermite', place(1, 1, 'Plaine')), npc('Ermite', place(2, 2, 'Forêt'))], ['place', 'place']],
    [
      'two of three in one sub-area fall back on their coordinates, the third keeps its sub-area',
      [npc('Ermite', place(1, 1, 'Plaine')), npc('Ermite', place(2, 2, 'Plaine')), npc('Ermite', place(3, 3, 'Forêt'))],
      ['coords', 'coords', 'place'],
    ],
    [
      'the area stands in for a missing sub-area',
      [npc('Ermite', place(1, 1, undefined, 'Amakna')), npc('Ermite', place(2, 2, undefined, 'Bonta'))],
      ['place', 'place'],
    ],
    [
      'the same place twice shows the coordinates; a twin with no position shows nothing',
      [npc('Garde', place(1, 1, 'Plaine')), npc('Garde', place(1, 1, 'Plaine')), npc('Garde')],
      ['coords', 'coords', '-'],
    ],
    [
      'places without names are told apart by their coordinates',
      [npc('Garde', place(1, 1)), npc('Garde', place(4, -16))],
      ['coords', 'coords'],
    ],
  ])('%s', (_case, items, expected) => {
    expect(tellsOf(items)).toEqual(expected);
  });

  test('compares names as shown, so an odd name stays alone', () => {
    expect(tellsOf([npc('Ermite', place(1, 1, 'Plaine')), npc('ermite', place(2, 2, 'Forêt')), npc('Ermite ', place(3, 3, 'Val'))])).toEqual(['-', '-', '-']);
  });

  test('reads the sub-areas in the interface language', () => {
    // One French name for two places that German names apart.
    const items = [npc('Ermite', place(1, 1, names('Plaine', 'Ebene'))), npc('Ermite', place(2, 2, names('Plaine', 'Wald')))];
    expect(tellsOf(items, 'fr')).toEqual(['coords', 'coords']);
    expect(tellsOf(items, 'de')).toEqual(['place', 'place']);
  });
});

describe('what a tile shows to be told apart', () => {
  test('the place as its differing end, or the coordinates as the game writes them', () => {
    const items = [
      npc('Ermite', place(1, 1, 'Gorges de Sombrefonds')),
      npc('Ermite', place(-7, 45, 'Gorges de Grigoval')),
      npc('Ermite', place(-7, 46, 'Gorges de Grigoval')),
      npc('Ermite', place(3, 3, 'Port de Mirisac')),
    ];
    const tells = tileTells(items, 'fr', t);
    expect(items.map((item) => tells.get(item)?.text)).toEqual(['…\u2060Sombrefonds', '-7,45', '-7,46', 'Port de Mirisac']);
  });
});

describe('differingEnd', () => {
  test.each([
    ['a place alone stays whole', 'Gorges de Sombrefonds', [], 'Gorges de Sombrefonds'],
    ['the words shared with another give way', 'Schluchten von Grigoval', ['Schluchten von Sombrefonds', 'Wald von Grigoval'], '…Grigoval'],
    ['the longest shared start counts', 'Port de la Lune', ['Port de Mirisac', 'Port de la Mer'], '…Lune'],
    ['a start that is the whole of another keeps the last word', 'Astrub Ouest', ['Astrub'], '…Ouest'],
    ['the last word is never dropped', 'Gorges', ['Gorges de Grigoval'], 'Gorges'],
    ['the same place elsewhere in the list is no other', 'Port de Mirisac', ['Port de Mirisac'], 'Port de Mirisac'],
  ])('%s', (_case, place, others, expected) => {
    expect(differingEnd(place, [place, ...others]).replace('\u2060', '')).toBe(expected);
  });
});

describe('tilePlace', () => {
  test.each([
    ['an NPC: its sub-area and coordinates', npc('Ermite', place(4, -16, 'Plaine des Porkass')), ', Plaine des Porkass [4,-16]'],
    ['an NPC without a named place: its coordinates', npc('Garde', place(0, 0)), ' [0,0]'],
    ['an NPC without a position: nothing', npc('Maëlis'), ''],
    [
      'an own position: the custom-position words and coordinates',
      { ...npc('Atelier', place(3, 4)), id: 'c1', kind: 'position' } as ListItem,
      ', Position perso [3,4]',
    ],
  ])('%s', (_case, item, expected) => {
    expect(tilePlace(item, 'fr', t)).toBe(expected);
  });
});
