import {
  emptyNames,
  NAME_LANGUAGES,
  type Catalog,
  type CatalogArea,
  type CatalogNpc,
  type CatalogSubArea,
  type LocalizedNames,
  type MapPosition,
} from './catalog';
import { compareFrench, foldJoined, mapDistance, positionKey, type Point } from './text';

/** A zaap with the names of the zone it stands in. */
export interface IndexedZaap extends MapPosition {
  areaId: number | null;
  subArea: LocalizedNames;
  area: LocalizedNames;
}

/**
 * A resolved map cell. Places made for own positions and corrections may lack
 * everything but x, y and zaap; a missing field means unknown.
 */
export interface Place {
  x: number;
  y: number;
  worldMap?: number;
  subAreaId?: number;
  areaId?: number | null;
  subArea?: LocalizedNames;
  area?: LocalizedNames;
  zaap: Point | null;
}

export interface NpcEntry {
  npc: CatalogNpc;
  positions: Place[];
  searchKey: string;
}

export interface ZaapEntry {
  zaap: IndexedZaap;
  place: Place;
  searchKey: string;
}

/** What the picker is asked about; null and absent mean the same for every optional field. */
export interface PickerPoint {
  x: number;
  y: number;
  worldMap?: number | null;
  areaId?: number | null;
  subAreaId?: number | null;
}

/** The lookups the zaap picker works from, all built from the sorted zaap list. */
export interface PickerTables {
  readonly zaapByMapId: ReadonlyMap<number, IndexedZaap>;
  /** Keys in order of first appearance in the sorted list. */
  readonly zaapCountByWorld: ReadonlyMap<number, number>;
  readonly worldOfArea: ReadonlyMap<number, number>;
  readonly mainWorldMap: number | null;
  readonly zaapsByWorld: ReadonlyMap<number, readonly IndexedZaap[]>;
  readonly subAreaById: ReadonlyMap<number, CatalogSubArea>;
}

export interface ZaapPicker extends PickerTables {
  worldOf(point: PickerPoint): number | null;
  pool(point: PickerPoint): readonly IndexedZaap[];
  pick(point: PickerPoint): IndexedZaap | null;
}

/** The read-only, fully prepared form of a catalog that everything after loading works on. */
export interface CatalogIndex {
  readonly version: string;
  /**
   * False for the first index of a start: every zaap, but only the NPCs the settings name, so the
   * launcher can show before the rest is built. Search and lists need the whole index.
   */
  readonly complete: boolean;
  readonly npcs: readonly NpcEntry[];
  readonly zaapEntries: readonly ZaapEntry[];
  readonly zaaps: readonly IndexedZaap[];
  readonly zaapAt: ReadonlyMap<string, IndexedZaap>;
  readonly picker: ZaapPicker;
}

interface Zone {
  areaId: number | null;
  subArea: LocalizedNames;
  area: LocalizedNames;
}

function byId<T extends { id: number }>(records: readonly T[]): Map<number, T> {
  // Later duplicates overwrite earlier ones on purpose.
  return new Map(records.map((record) => [record.id, record]));
}

function zoneResolver(
  subAreaById: ReadonlyMap<number, CatalogSubArea>,
  areaById: ReadonlyMap<number, CatalogArea>,
): (subAreaId: number) => Zone {
  return (subAreaId) => {
    const subArea = subAreaById.get(subAreaId);
    if (!subArea) return { areaId: null, subArea: emptyNames(), area: emptyNames() };
    return {
      areaId: subArea.areaId,
      subArea: subArea.name,
      area: areaById.get(subArea.areaId)?.name ?? emptyNames(),
    };
  };
}

function isPresent(value: number | null | undefined): value is number {
  return value !== null && value !== undefined;
}

export function buildPickerTables(
  sortedZaaps: readonly IndexedZaap[],
  subAreaById: ReadonlyMap<number, CatalogSubArea>,
): PickerTables {
  const zaapByMapId = new Map<number, IndexedZaap>();
  const zaapCountByWorld = new Map<number, number>();
  const worldOfArea = new Map<number, number>();
  const zaapsByWorld = new Map<number, IndexedZaap[]>();
  for (const zaap of sortedZaaps) {
    zaapByMapId.set(zaap.mapId, zaap);
    zaapCountByWorld.set(zaap.worldMap, (zaapCountByWorld.get(zaap.worldMap) ?? 0) + 1);
    if (zaap.areaId !== null && !worldOfArea.has(zaap.areaId)) worldOfArea.set(zaap.areaId, zaap.worldMap);
    const onWorld = zaapsByWorld.get(zaap.worldMap);
    if (onWorld) onWorld.push(zaap);
    else zaapsByWorld.set(zaap.worldMap, [zaap]);
  }
  let mainWorldMap: number | null = null;
  let mostZaaps = 0;
  for (const [worldMap, count] of zaapCountByWorld) {
    if (count > mostZaaps) {
      mainWorldMap = worldMap;
      mostZaaps = count;
    }
  }
  return { zaapByMapId, zaapCountByWorld, worldOfArea, mainWorldMap, zaapsByWorld, subAreaById };
}

/** The world map whose zaaps serve the point, or null when none does. */
export function worldOf(tables: PickerTables, point: PickerPoint): number | null {
  const { worldMap } = point;
  const hasWorldMap = isPresent(worldMap);
  if (hasWorldMap && tables.zaapCountByWorld.has(worldMap)) return worldMap;
  let areaId: number | null = null;
  if (isPresent(point.areaId)) areaId = point.areaId;
  else if (isPresent(point.subAreaId)) areaId = tables.subAreaById.get(point.subAreaId)?.areaId ?? null;
  if (areaId === null) return hasWorldMap ? null : tables.mainWorldMap;
  return tables.worldOfArea.get(areaId) ?? null;
}

export function pool(tables: PickerTables, point: PickerPoint): readonly IndexedZaap[] {
  const world = worldOf(tables, point);
  return world === null ? [] : (tables.zaapsByWorld.get(world) ?? []);
}

/** The sub-area's own zaap when it has one, else the nearest of the pool (first in sort order on ties). */
export function pick(tables: PickerTables, point: PickerPoint): IndexedZaap | null {
  if (isPresent(point.subAreaId)) {
    const zaapMapId = tables.subAreaById.get(point.subAreaId)?.zaapMapId;
    const ownZaap = isPresent(zaapMapId) ? tables.zaapByMapId.get(zaapMapId) : undefined;
    if (ownZaap) return ownZaap;
  }
  let nearest: IndexedZaap | null = null;
  let nearestDistance = Infinity;
  for (const zaap of pool(tables, point)) {
    const distance = mapDistance(zaap, point);
    if (distance < nearestDistance) {
      nearest = zaap;
      nearestDistance = distance;
    }
  }
  return nearest;
}

function makePicker(tables: PickerTables): ZaapPicker {
  return {
    ...tables,
    worldOf: (point) => worldOf(tables, point),
    pool: (point) => pool(tables, point),
    pick: (point) => pick(tables, point),
  };
}

function xyOf(point: Point | null): Point | null {
  return point ? { x: point.x, y: point.y } : null;
}

function namesInOrder(names: LocalizedNames): string[] {
  return NAME_LANGUAGES.map((language) => names[language]);
}

/** The folded names of the places' zones, each name once, in order of first appearance. */
export function zoneWords(places: readonly Place[]): string {
  const zoneTexts = new Set<string>();
  for (const place of places) {
    for (const text of namesInOrder(place.subArea ?? emptyNames())) zoneTexts.add(text);
    for (const text of namesInOrder(place.area ?? emptyNames())) zoneTexts.add(text);
  }
  return foldJoined(zoneTexts);
}

/**
 * What a search matches an NPC against: its id, its names and its zones' names, folded.
 * `zoneWordsOf` may answer from a cache: thousands of NPCs share the same zones.
 */
export function npcSearchKey(npc: CatalogNpc, places: readonly Place[], zoneWordsOf = zoneWords): string {
  const zones = zoneWordsOf(places);
  const own = foldJoined([String(npc.id), ...namesInOrder(npc.names)]);
  return zones === '' ? own : `${own} ${zones}`;
}

export function zaapSearchKey(zaap: IndexedZaap): string {
  return foldJoined(['zaap', ...namesInOrder(zaap.subArea), ...namesInOrder(zaap.area)]);
}

/** Zone words of NPC places by their sub-areas: the zone names follow from the sub-area ids alone. */
function cachedZoneWords(): (places: readonly Place[]) => string {
  const cache = new Map<string, string>();
  return (places) => {
    const key = places.map((place) => place.subAreaId).join(',');
    let words = cache.get(key);
    if (words === undefined) {
      words = zoneWords(places);
      cache.set(key, words);
    }
    return words;
  };
}

function sortZaaps(zaaps: IndexedZaap[]): IndexedZaap[] {
  // Array.prototype.sort is stable, so equal names keep catalog order.
  return zaaps.sort(
    (a, b) => compareFrench(a.area.fr, b.area.fr) || compareFrench(a.subArea.fr, b.subArea.fr),
  );
}

/** What every NPC entry is made with, built once per catalog: zones, zaaps and their picker. */
interface IndexCore {
  readonly version: string;
  readonly zaaps: readonly IndexedZaap[];
  readonly zaapEntries: readonly ZaapEntry[];
  readonly zaapAt: ReadonlyMap<string, IndexedZaap>;
  readonly picker: ZaapPicker;
  npcEntry(npc: CatalogNpc): NpcEntry;
}

function indexCore(catalog: Catalog): IndexCore {
  const subAreaById = byId(catalog.subAreas);
  const zoneOf = zoneResolver(subAreaById, byId(catalog.areas));

  const zaaps = sortZaaps(
    catalog.zaaps.map(({ x, y, mapId, worldMap, subAreaId }) => ({
      x,
      y,
      mapId,
      worldMap,
      subAreaId,
      ...zoneOf(subAreaId),
    })),
  );
  const picker = makePicker(buildPickerTables(zaaps, subAreaById));
  const zoneWordsOf = cachedZoneWords();

  const npcEntry = (npc: CatalogNpc): NpcEntry => {
    const positions = npc.positions.map(
      ({ x, y, worldMap, subAreaId }): Place => ({
        x,
        y,
        worldMap,
        subAreaId,
        ...zoneOf(subAreaId),
        zaap: xyOf(picker.pick({ x, y, worldMap, subAreaId })),
      }),
    );
    return { npc, positions, searchKey: npcSearchKey(npc, positions, zoneWordsOf) };
  };

  const zaapEntries = zaaps.map(
    (zaap): ZaapEntry => ({
      zaap,
      place: {
        x: zaap.x,
        y: zaap.y,
        worldMap: zaap.worldMap,
        subAreaId: zaap.subAreaId,
        areaId: zaap.areaId,
        subArea: zaap.subArea,
        area: zaap.area,
        zaap: { x: zaap.x, y: zaap.y },
      },
      searchKey: zaapSearchKey(zaap),
    }),
  );

  const zaapAtKey = new Map<string, IndexedZaap>();
  for (const zaap of zaaps) zaapAtKey.set(positionKey(zaap), zaap);

  return { version: catalog.version, zaaps, zaapEntries, zaapAt: zaapAtKey, picker, npcEntry };
}

function assembleIndex(core: IndexCore, npcs: readonly NpcEntry[], complete: boolean): CatalogIndex {
  const { version, zaapEntries, zaaps, zaapAt, picker } = core;
  return { version, complete, npcs, zaapEntries, zaaps, zaapAt, picker };
}

export function buildIndex(catalog: Catalog): CatalogIndex {
  const core = indexCore(catalog);
  return assembleIndex(core, catalog.npcs.map(core.npcEntry), true);
}

/**
 * A catalog's index built in two steps: first what the launcher shows at once, then the whole
 * index a slice at a time, so that no slice keeps the page from drawing for long.
 */
export interface IndexBuild {
  /** Every zaap, and of the NPCs only those with these ids, in catalog order; not `complete`. */
  first(npcIds: ReadonlySet<number>): CatalogIndex;
  /**
   * Adds NPC entries in catalog order while `goOn()` says so (asked every few entries), and gives
   * the whole index once every NPC has one; null while some are missing.
   */
  advance(goOn: () => boolean): CatalogIndex | null;
}

const CLOCK_STRIDE = 16;

export function startIndexBuild(catalog: Catalog): IndexBuild {
  const core = indexCore(catalog);
  const entries: NpcEntry[] = [];
  // Entries made for the first index are kept, so the whole one holds the same objects.
  const made = new Map<CatalogNpc, NpcEntry>();
  let whole: CatalogIndex | null = null;
  return {
    first(npcIds) {
      const npcs = catalog.npcs.filter((npc) => npcIds.has(npc.id));
      for (const npc of npcs) if (!made.has(npc)) made.set(npc, core.npcEntry(npc));
      return assembleIndex(core, npcs.map((npc) => made.get(npc) as NpcEntry), false);
    },
    advance(goOn) {
      while (whole === null && entries.length < catalog.npcs.length) {
        const npc = catalog.npcs[entries.length];
        entries.push(made.get(npc) ?? core.npcEntry(npc));
        // The clock is read every few entries: one entry takes a few microseconds.
        if (entries.length % CLOCK_STRIDE === 0 && !goOn()) break;
      }
      if (whole === null && entries.length === catalog.npcs.length) whole = assembleIndex(core, entries, true);
      return whole;
    },
  };
}

/** The zaap standing at the point's x and y (the later in zaap order when two world maps share them). */
export function zaapAt(index: CatalogIndex, point: Point): IndexedZaap | null {
  return index.zaapAt.get(positionKey(point)) ?? null;
}

/** Advice for bare coordinates: the nearest zaap on the main world map. */
export function adviseForCoordinates(index: CatalogIndex, x: number, y: number): Point | null {
  return xyOf(index.picker.pick({ x, y }));
}

/**
 * Advice for a corrected NPC position: world map and area come from the NPC's own
 * first place; its sub-area is left out so the old sub-area's zaap no longer applies.
 */
export function adviseForCorrection(
  index: CatalogIndex,
  origin: Place | null | undefined,
  x: number,
  y: number,
): Point | null {
  return xyOf(index.picker.pick({ x, y, worldMap: origin?.worldMap, areaId: origin?.areaId }));
}
