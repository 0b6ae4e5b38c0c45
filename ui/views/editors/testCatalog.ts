// A small hand-made world for the view logic tests: two world maps, four zaaps, three NPCs.
import type { Catalog, LocalizedNames, MapPosition } from '../../gamedata/catalog';
import { buildIndex } from '../../gamedata/catalogIndex';
import { defaultSettings, type Settings } from '../../settings/document';
import { buildItems } from '../../travel/items';

const names = (fr: string, en = fr): LocalizedNames => ({ fr, en, de: fr, es: fr, pt: fr });
const at = (x: number, y: number, mapId: number, subAreaId: number, worldMap = 1): MapPosition => ({
  x, y, mapId, worldMap, subAreaId,
});

export const TEST_CATALOG: Catalog = {
  format: 1,
  version: 'test',
  fetchedAt: '2024-01-01T00:00:00.000Z',
  npcs: [
    { id: 1, names: names('Sans Lieu'), positions: [] },
    { id: 2, names: names('Trois Lieux'), positions: [at(4, -16, 101, 10), at(-1, 1, 102, 12), at(-25, -36, 103, 11)] },
    { id: 3, names: names('Bob'), positions: [at(4, -16, 104, 10)] },
  ],
  zaaps: [at(5, -18, 1, 10), at(-26, -36, 2, 11), at(-2, 0, 3, 12), at(-78, -41, 4, 20, 2)],
  subAreas: [
    { id: 10, areaId: 1, zaapMapId: null, name: names('Cité d’Astrub', 'Astrub City') },
    { id: 11, areaId: 2, zaapMapId: null, name: names('Bonta') },
    { id: 12, areaId: 3, zaapMapId: null, name: names('Village') },
    { id: 20, areaId: 4, zaapMapId: null, name: names('Frigost') },
  ],
  areas: [
    { id: 1, name: names('Astrub') },
    { id: 2, name: names('Bonta') },
    { id: 3, name: names('Amakna') },
    { id: 4, name: names('Île de Frigost') },
  ],
};

export const TEST_INDEX = buildIndex(TEST_CATALOG);

export function testSettings(changes: Partial<Settings> = {}): Settings {
  return { ...defaultSettings('fr'), ...changes };
}

export function testItems(settings: Settings = testSettings()) {
  return buildItems(TEST_INDEX, settings, 'fr');
}
