import type { Catalog, CatalogNpc, LocalizedNames, MapPosition } from '../../gamedata/catalog';
import { buildIndex, type CatalogIndex } from '../../gamedata/catalogIndex';
import { catalogOf, names } from '../../gamedata/testing/fixtures';
import { defaultSettings, type CustomPosition, type Settings } from '../../settings/document';

export { names };

export const NO_NAMES: LocalizedNames = { fr: '', en: '', de: '', es: '', pt: '' };

let nextMapId = 9000;

/** A map cell on the main world map (1) unless told otherwise. */
export function cell(x: number, y: number, subAreaId: number, worldMap = 1, mapId = nextMapId++): MapPosition {
  return { x, y, mapId, worldMap, subAreaId };
}

export function npc(id: number, npcNames: LocalizedNames, positions: MapPosition[] = []): CatalogNpc {
  return { id, names: npcNames, positions };
}

export function catalog(parts: Partial<Catalog>): Catalog {
  return catalogOf({ version: 'test', ...parts });
}

/**
 * A small world: three zaaps on world map 1 (Astrub's own zaap at 5,-18), one on world map 2,
 * and NPCs chosen to exercise names, ranking, corrections and zaap advice.
 */
export const WORLD = catalog({
  areas: [
    { id: 10, name: names('Astrub') },
    { id: 11, name: names('Amakna') },
    { id: 12, name: names('Frigost') },
  ],
  subAreas: [
    { id: 1, areaId: 10, zaapMapId: 501, name: names('Cité d’Astrub', { en: 'Astrub City' }) },
    { id: 2, areaId: 11, zaapMapId: null, name: names('Forêt d’Amakna', { en: 'Amakna Forest' }) },
    { id: 3, areaId: 11, zaapMapId: null, name: names('Port de Madrestam', { en: 'Madrestam Harbour' }) },
    { id: 4, areaId: 12, zaapMapId: null, name: names('Village enseveli', { en: 'Buried Village' }) },
  ],
  zaaps: [
    cell(5, -18, 1, 1, 501),
    cell(-2, 0, 2, 1, 502),
    cell(7, -4, 3, 1, 503),
    cell(-78, -41, 4, 2, 504),
  ],
  npcs: [
    npc(7, names('Éléonore'), [cell(4, -16, 1), cell(-3, 12, 2)]),
    npc(9, NO_NAMES),
    npc(12, names('Otomaï'), [cell(6, -5, 3)]),
    npc(120, names('Otomaï l’ancien'), [cell(-1, 1, 2)]),
    npc(121, names('Le vieil Otomaï'), [cell(-77, -40, 4, 2)]),
    npc(122, names('Grotomaï'), [cell(4, -16, 1)]),
    npc(130, names('Otomaï'), []),
    npc(140, { ...NO_NAMES, pt: 'Joaquim' }, [cell(0, 1, 2)]),
  ],
});

export const WORLD_INDEX: CatalogIndex = buildIndex(WORLD);

export function settingsWith(changes: Partial<Settings> = {}): Settings {
  return { ...defaultSettings('fr'), ...changes };
}

export function custom(id: string, name: string, x: number, y: number, zaap: { x: number; y: number } | null = null): CustomPosition {
  return { id, kind: 'position', name, x, y, icon: 'house', color: '#007fdb', zaap };
}
