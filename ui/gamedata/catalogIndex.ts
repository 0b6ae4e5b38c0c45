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
import {
  PLACE_FIELDS,
  PLACE_MAP_ID,
  PLACE_WORLD_MAP,
  PLACE_X,
  PLACE_Y,
  PLACE_ZONE,
  nameRef,
  ownKeyParts,
  startNpcTable,
  type NpcTable,
  type NpcTableFill,
} from './npcTable';
import { lazyList, madeOnDemand } from './onDemand';
import { compareFrench, fold, foldJoined, mapDistance, positionKey, type Point } from './text';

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

/** An NPC of the index as objects: made when read, for tools and tests (the page reads NPCs through items). */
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

/** A sub-area that places stand in, with the names of its zone (empty when the catalog does not know it). */
export interface Zone {
  readonly subAreaId: number;
  readonly areaId: number | null;
  readonly subArea: LocalizedNames;
  readonly area: LocalizedNames;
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
  /** The NPCs as objects, in catalog order, each made when read. */
  readonly npcs: readonly NpcEntry[];
  /** The NPCs in compact form: what items and search read. */
  readonly npcTable: NpcTable;
  /** The zones NPC places stand in, by the number a place holds. */
  readonly zones: readonly Zone[];
  /** Each zone's names (its sub-area's, then its area's) folded for search, by zone number. */
  readonly zoneWords: readonly string[];
  readonly zaapEntries: readonly ZaapEntry[];
  readonly zaaps: readonly IndexedZaap[];
  readonly zaapAt: ReadonlyMap<string, IndexedZaap>;
  readonly picker: ZaapPicker;
  /** The catalog's zaaps and zones as stored: with a few NPCs, what the launcher's first frame is drawn from. */
  readonly geography: CatalogGeography;
}

/** Everything of a catalog but its NPCs. */
export type CatalogGeography = Omit<Catalog, 'npcs'>;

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
    if (!subArea) return { subAreaId, areaId: null, subArea: emptyNames(), area: emptyNames() };
    return {
      subAreaId,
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

// Items made one at a time fold the same few hundred zone names again and again.
const foldedNamesCache = new WeakMap<LocalizedNames, readonly string[]>();

function foldedNames(names: LocalizedNames): readonly string[] {
  let folded = foldedNamesCache.get(names);
  if (folded === undefined) {
    folded = NAME_LANGUAGES.map((language) => fold(names[language]));
    foldedNamesCache.set(names, folded);
  }
  return folded;
}

/** The folded names of the places' zones, each name once, in order of first appearance. */
export function zoneWords(places: readonly { subArea?: LocalizedNames; area?: LocalizedNames }[]): string {
  const met = new Set<string>();
  const parts: string[] = [];
  for (const place of places) {
    for (const names of [place.subArea, place.area]) {
      if (names === undefined) continue;
      const folded = foldedNames(names);
      NAME_LANGUAGES.forEach((language, k) => {
        const text = names[language];
        if (met.has(text)) return;
        met.add(text);
        if (folded[k] !== '') parts.push(folded[k]);
      });
    }
  }
  return parts.join(' ');
}

export function zaapSearchKey(zaap: IndexedZaap): string {
  return foldJoined(['zaap', ...namesInOrder(zaap.subArea), ...namesInOrder(zaap.area)]);
}

function sortZaaps(zaaps: IndexedZaap[]): IndexedZaap[] {
  // Array.prototype.sort is stable, so equal names keep catalog order.
  return zaaps.sort(
    (a, b) => compareFrench(a.area.fr, b.area.fr) || compareFrench(a.subArea.fr, b.subArea.fr),
  );
}

/** The zones of a catalog's NPC places, numbered in order of first appearance. */
interface ZoneTable {
  readonly zones: readonly Zone[];
  readonly words: string[];
  /** The zone number of a sub-area, its words made on first use. */
  numberOf(subAreaId: number): number;
}

function zoneTable(npcs: readonly CatalogNpc[], zoneOf: (subAreaId: number) => Zone): ZoneTable {
  const numbers = new Map<number, number>();
  const zones: Zone[] = [];
  // Numbered up front, so that a place holds the same zone number whatever order NPCs are laid out in.
  for (const npc of npcs) {
    for (const { subAreaId } of npc.positions) {
      if (numbers.has(subAreaId)) continue;
      numbers.set(subAreaId, zones.length);
      zones.push(zoneOf(subAreaId));
    }
  }
  const words: string[] = [];
  return {
    zones,
    words,
    numberOf(subAreaId) {
      const number = numbers.get(subAreaId) as number;
      if (words[number] === undefined) {
        const { subArea, area } = zones[number];
        words[number] = foldJoined([...namesInOrder(subArea), ...namesInOrder(area)]);
      }
      return number;
    },
  };
}

/** What every NPC is laid out with, built once per catalog: zones, zaaps and their picker. */
interface IndexCore {
  readonly version: string;
  readonly zaaps: readonly IndexedZaap[];
  readonly zaapEntries: readonly ZaapEntry[];
  readonly zaapAt: ReadonlyMap<string, IndexedZaap>;
  readonly picker: ZaapPicker;
  readonly zones: ZoneTable;
  readonly geography: CatalogGeography;
}

function indexCore(catalog: Catalog): IndexCore {
  const subAreaById = byId(catalog.subAreas);
  const zoneOf = zoneResolver(subAreaById, byId(catalog.areas));

  const zaaps = sortZaaps(
    catalog.zaaps.map(({ x, y, mapId, worldMap, subAreaId }) => {
      const { areaId, subArea, area } = zoneOf(subAreaId);
      return { x, y, mapId, worldMap, subAreaId, areaId, subArea, area };
    }),
  );
  const picker = makePicker(buildPickerTables(zaaps, subAreaById));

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

  return {
    version: catalog.version,
    zaaps,
    zaapEntries,
    zaapAt: zaapAtKey,
    picker,
    zones: zoneTable(catalog.npcs, zoneOf),
    geography: { format: catalog.format, version: catalog.version, fetchedAt: catalog.fetchedAt, zaaps: catalog.zaaps, subAreas: catalog.subAreas, areas: catalog.areas },
  };
}

/** The NPC's places, most relevant first, resolved to their zones and advised zaaps: new objects at each call. */
export function npcPlaces(index: CatalogIndex, npc: number): Place[] {
  const { npcTable, zones, picker } = index;
  const places: Place[] = [];
  for (let at = npcTable.placeStarts[npc]; at < npcTable.placeStarts[npc + 1]; at++) {
    const row = at * PLACE_FIELDS;
    const x = npcTable.places[row + PLACE_X];
    const y = npcTable.places[row + PLACE_Y];
    const worldMap = npcTable.places[row + PLACE_WORLD_MAP];
    const { subAreaId, areaId, subArea, area } = zones[npcTable.places[row + PLACE_ZONE]];
    places.push({ x, y, worldMap, subAreaId, areaId, subArea, area, zaap: xyOf(picker.pick({ x, y, worldMap, subAreaId })) });
  }
  return places;
}

/** The NPC's names in every language. */
export function npcNames(index: CatalogIndex, npc: number): LocalizedNames {
  const names = emptyNames();
  NAME_LANGUAGES.forEach((language, k) => {
    names[language] = index.npcTable.texts[nameRef(index.npcTable, npc, k)];
  });
  return names;
}

/** What a search matches the NPC against: its id, its names and its zones' names, folded. */
export function npcSearchKey(index: CatalogIndex, npc: number): string {
  const { npcTable, zones } = index;
  const own = ownKeyParts(npcTable, npc).join(' ');
  const placeZones: Zone[] = [];
  for (let at = npcTable.placeStarts[npc]; at < npcTable.placeStarts[npc + 1]; at++) {
    placeZones.push(zones[npcTable.places[at * PLACE_FIELDS + PLACE_ZONE]]);
  }
  const zoneText = zoneWords(placeZones);
  return zoneText === '' ? own : `${own} ${zoneText}`;
}

function npcEntry(index: CatalogIndex, npc: number): NpcEntry {
  const { npcTable, zones } = index;
  const positions: MapPosition[] = [];
  for (let at = npcTable.placeStarts[npc]; at < npcTable.placeStarts[npc + 1]; at++) {
    const row = at * PLACE_FIELDS;
    positions.push({
      x: npcTable.places[row + PLACE_X],
      y: npcTable.places[row + PLACE_Y],
      mapId: npcTable.places[row + PLACE_MAP_ID],
      worldMap: npcTable.places[row + PLACE_WORLD_MAP],
      subAreaId: zones[npcTable.places[row + PLACE_ZONE]].subAreaId,
    });
  }
  return {
    npc: { id: npcTable.ids[npc], names: npcNames(index, npc), positions },
    positions: npcPlaces(index, npc),
    searchKey: npcSearchKey(index, npc),
  };
}

function assembleIndex(core: IndexCore, npcTable: NpcTable, complete: boolean): CatalogIndex {
  const { version, zaapEntries, zaaps, zaapAt, picker, geography } = core;
  const entryAt = madeOnDemand((npc) => npcEntry(index, npc));
  const index: CatalogIndex = {
    version,
    complete,
    npcs: lazyList(npcTable.count, entryAt),
    npcTable,
    zones: core.zones.zones,
    zoneWords: core.zones.words,
    zaapEntries,
    zaaps,
    zaapAt,
    picker,
    geography,
  };
  return index;
}

function fillAll(fill: NpcTableFill): NpcTable {
  while (fill.filled < fill.total) fill.addNext();
  return fill.finish();
}

export function buildIndex(catalog: Catalog): CatalogIndex {
  const core = indexCore(catalog);
  return assembleIndex(core, fillAll(startNpcTable(catalog.npcs, core.zones.numberOf)), true);
}

/**
 * A catalog's index built in two steps: first what the launcher shows at once, then the whole
 * index a slice at a time, so that no slice keeps the page from drawing for long.
 */
export interface IndexBuild {
  /** Every zaap, and of the NPCs only those with these ids, in catalog order; not `complete`. Asked before the whole index. */
  first(npcIds: ReadonlySet<number>): CatalogIndex;
  /**
   * Adds NPCs in catalog order while `goOn()` says so (asked every few NPCs), and gives the whole
   * index once every NPC is in; null while some are missing.
   */
  advance(goOn: () => boolean): CatalogIndex | null;
}

const CLOCK_STRIDE = 16;

export function startIndexBuild(catalog: Catalog): IndexBuild {
  const core = indexCore(catalog);
  // Let go once the whole index is built: from then on the catalog's objects may be collected.
  let npcs: readonly CatalogNpc[] | null = catalog.npcs;
  let fill: NpcTableFill | null = startNpcTable(npcs, core.zones.numberOf);
  let whole: CatalogIndex | null = null;
  return {
    first(npcIds) {
      if (npcs === null) throw new Error('the first index is asked for after the whole one was built');
      const chosen = npcs.filter((npc) => npcIds.has(npc.id));
      return assembleIndex(core, fillAll(startNpcTable(chosen, core.zones.numberOf)), false);
    },
    advance(goOn) {
      while (fill !== null && fill.filled < fill.total) {
        fill.addNext();
        // The clock is read every few NPCs: one takes a few microseconds.
        if (fill.filled % CLOCK_STRIDE === 0 && !goOn()) break;
      }
      if (fill !== null && fill.filled === fill.total) {
        whole = assembleIndex(core, fill.finish(), true);
        fill = null;
        npcs = null;
      }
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
