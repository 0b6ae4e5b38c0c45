import {
  CATALOG_FORMAT,
  NAME_LANGUAGES,
  emptyNames,
  type Catalog,
  type CatalogNpc,
  type LocalizedNames,
  type MapPosition,
} from './catalog';
import {
  checkAreaRecord,
  checkHintRecord,
  checkNpcRecord,
  checkObjectiveRecord,
  checkSubAreaRecord,
  keepValid,
  type ApiNames,
  type ObjectiveRecord,
} from './apiRecords';
import { compareFrench } from './text';

export const POSITIONS_PER_NPC = 6;

/** The raw records of the five endpoints, each list in the API's ascending id order. */
export interface EndpointLists {
  npcs: readonly unknown[];
  objectives: readonly unknown[];
  subAreas: readonly unknown[];
  areas: readonly unknown[];
  zaaps: readonly unknown[];
}

/** Only text values count; other languages and other value types are ignored. */
export function namesFromApi(name: ApiNames): LocalizedNames {
  const names = emptyNames();
  if (name === null) return names;
  for (const language of NAME_LANGUAGES) {
    const text = name[language];
    if (typeof text === 'string') names[language] = text;
  }
  return names;
}

interface MapTally {
  count: number;
  position: MapPosition;
}

/** Per NPC, the maps its objectives name, in first-seen order with how often each is named. */
function tallyObjectiveMaps(objectives: readonly ObjectiveRecord[]): Map<number, Map<number, MapTally>> {
  const byNpc = new Map<number, Map<number, MapTally>>();
  for (const { npcId, mapId, map } of objectives) {
    if (map === null || mapId === null || mapId === 0) continue;
    let maps = byNpc.get(npcId);
    if (!maps) byNpc.set(npcId, (maps = new Map()));
    const tally = maps.get(mapId);
    if (tally) tally.count += 1;
    else
      maps.set(mapId, {
        count: 1,
        position: { x: map.posX, y: map.posY, mapId, worldMap: map.worldMap, subAreaId: map.subAreaId },
      });
  }
  return byNpc;
}

function mostFrequentPositions(maps: Map<number, MapTally> | undefined): MapPosition[] {
  if (!maps) return [];
  // Stable sort: equal counts keep the order in which the API first named the map.
  return [...maps.values()]
    .sort((a, b) => b.count - a.count)
    .slice(0, POSITIONS_PER_NPC)
    .map((tally) => tally.position);
}

function sortName(npc: CatalogNpc): string {
  return npc.names.fr || npc.names.en;
}

function distinctZaaps(lists: EndpointLists): MapPosition[] {
  const seen = new Set<string>();
  const zaaps: MapPosition[] = [];
  for (const hint of keepValid(lists.zaaps, checkHintRecord)) {
    const key = `${hint.x},${hint.y},${hint.worldMapId}`;
    if (seen.has(key)) continue;
    seen.add(key);
    zaaps.push({ x: hint.x, y: hint.y, mapId: hint.mapId, worldMap: hint.worldMapId, subAreaId: hint.subareaId });
  }
  return zaaps;
}

/** Turns the downloaded records into the stored document. */
export function buildCatalog(lists: EndpointLists, version: string, now: Date): Catalog {
  const mapsByNpc = tallyObjectiveMaps(keepValid(lists.objectives, checkObjectiveRecord));
  const npcs = keepValid(lists.npcs, checkNpcRecord)
    .map(
      (record): CatalogNpc => ({
        id: record.id,
        names: namesFromApi(record.name),
        positions: mostFrequentPositions(mapsByNpc.get(record.id)),
      }),
    )
    .sort((a, b) => compareFrench(sortName(a), sortName(b)) || a.id - b.id);

  const subAreas = keepValid(lists.subAreas, checkSubAreaRecord).map((record) => ({
    id: record.id,
    areaId: record.areaId,
    zaapMapId:
      record.associatedZaapMapId !== null && record.associatedZaapMapId > 0 ? record.associatedZaapMapId : null,
    name: namesFromApi(record.name),
  }));

  const areas = keepValid(lists.areas, checkAreaRecord).map((record) => ({
    id: record.id,
    name: namesFromApi(record.name),
  }));

  return {
    format: CATALOG_FORMAT,
    version,
    fetchedAt: now.toISOString(),
    npcs,
    zaaps: distinctZaaps(lists),
    subAreas,
    areas,
  };
}
