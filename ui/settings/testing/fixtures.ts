import type { Catalog, LocalizedNames } from '../../gamedata/catalog';
import { buildIndex, type CatalogIndex } from '../../gamedata/catalogIndex';
import { buildItems, type ItemCollection } from '../../travel/items';
import { repairSettings, type Settings } from '../document';
import type { Language } from '../language';

function sameNames(text: string): LocalizedNames {
  return { fr: text, en: text, de: text, es: text, pt: text };
}

/** Two NPCs (12 at 4,-16; 40 at 1,1), and zaaps "Port" at 5,-18 and one without any name at -2,0. */
export const smallCatalog: Catalog = {
  format: 1,
  version: 'v1',
  fetchedAt: '2026-03-01T18:04:09.512Z',
  npcs: [
    { id: 12, names: sameNames('Alma'), positions: [{ x: 4, y: -16, mapId: 900, worldMap: 1, subAreaId: 1 }] },
    { id: 40, names: sameNames('Bodo'), positions: [{ x: 1, y: 1, mapId: 901, worldMap: 1, subAreaId: 1 }] },
  ],
  zaaps: [
    { x: 5, y: -18, mapId: 501, worldMap: 1, subAreaId: 1 },
    { x: -2, y: 0, mapId: 502, worldMap: 1, subAreaId: 99 },
  ],
  subAreas: [{ id: 1, areaId: 10, zaapMapId: 501, name: sameNames('Port') }],
  areas: [{ id: 10, name: sameNames('Astrub') }],
};

export const smallIndex: CatalogIndex = buildIndex(smallCatalog);

/** A repaired document with the given fields. */
export function settingsWith(fields: Record<string, unknown> = {}, system: Language = 'fr'): Settings {
  return repairSettings(fields, system);
}

export function itemsFor(settings: Settings, lang: Language = 'fr'): ItemCollection {
  return buildItems(smallIndex, settings, lang);
}

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

/** Whether the text holds no half of a surrogate pair on its own. */
export function isWellFormed(text: string): boolean {
  return !LONE_SURROGATE.test(text);
}
