import type { Catalog, LocalizedNames } from '../../gamedata/catalog';
import { buildIndex, type CatalogIndex } from '../../gamedata/catalogIndex';
import { localName } from '../../gamedata/text';
import { repairSettings, type ItemId, type Settings } from '../document';
import type { Language } from '../language';
import type { ItemLookup, SettingsItem } from '../reads';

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

export interface SettingsItems extends ItemLookup {
  readonly byId: ReadonlyMap<ItemId, SettingsItem>;
}

/**
 * What settings changes see of the items over the small catalog: the document's own positions,
 * the NPCs with their uncorrected first place, and the zaaps.
 */
export function itemsFor(settings: Settings, lang: Language = 'fr'): SettingsItems {
  const items: SettingsItem[] = [
    ...settings.customs.map(({ id, name, x, y, zaap }) => ({ id, kind: 'position' as const, name, origin: { x, y, zaap } })),
    ...smallIndex.npcs.map(({ npc, positions }) => ({
      id: npc.id,
      kind: 'npc' as const,
      name: localName(npc.names, lang),
      origin: positions[0] ?? null,
    })),
    ...smallIndex.zaapEntries.map(({ zaap, place }) => ({
      id: `zaap-${zaap.mapId}`,
      kind: 'zaap' as const,
      name: localName(zaap.subArea, lang),
      origin: place,
    })),
  ];
  return { base: smallIndex, lang, byId: new Map(items.map((item) => [item.id, item])) };
}

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

/** Whether the text holds no half of a surrogate pair on its own. */
export function isWellFormed(text: string): boolean {
  return !LONE_SURROGATE.test(text);
}
