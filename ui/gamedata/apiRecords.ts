import { isJsonInteger, isPlainObject } from './catalog';

/**
 * The checks applied to each record the game-data API sends. A record that fails
 * is dropped alone (the checker gives null); the rest of its page is kept.
 */

/** A names object as the API sends it: any keys, or nothing at all. */
export type ApiNames = Record<string, unknown> | null;

export interface NpcRecord {
  id: number;
  name: ApiNames;
}

export interface ObjectiveMap {
  posX: number;
  posY: number;
  subAreaId: number;
  worldMap: number;
}

export interface ObjectiveRecord {
  mapId: number | null;
  npcId: number;
  map: ObjectiveMap | null;
}

export interface SubAreaRecord {
  id: number;
  areaId: number;
  associatedZaapMapId: number | null;
  name: ApiNames;
}

export interface AreaRecord {
  id: number;
  name: ApiNames;
}

export interface HintRecord {
  x: number;
  y: number;
  mapId: number;
  subareaId: number;
  worldMapId: number;
}

const INVALID = Symbol('invalid');

function namesField(value: unknown): ApiNames | typeof INVALID {
  if (value === undefined || value === null) return null;
  return isPlainObject(value) ? value : INVALID;
}

function optionalInteger(value: unknown): number | null | typeof INVALID {
  if (value === undefined || value === null) return null;
  return isJsonInteger(value) ? value : INVALID;
}

export function checkNpcRecord(raw: unknown): NpcRecord | null {
  if (!isPlainObject(raw)) return null;
  const { id } = raw;
  const name = namesField(raw.name);
  if (!isJsonInteger(id) || id <= 0 || name === INVALID) return null;
  return { id, name };
}

function checkObjectiveMap(value: unknown): ObjectiveMap | null | typeof INVALID {
  if (value === undefined || value === null) return null;
  if (!isPlainObject(value)) return INVALID;
  const { posX, posY, subAreaId, worldMap } = value;
  if (![posX, posY, subAreaId, worldMap].every(isJsonInteger)) return INVALID;
  return { posX, posY, subAreaId, worldMap } as ObjectiveMap;
}

export function checkObjectiveRecord(raw: unknown): ObjectiveRecord | null {
  if (!isPlainObject(raw)) return null;
  const mapId = optionalInteger(raw.mapId);
  const map = checkObjectiveMap(raw.map);
  const npcId = isPlainObject(raw.parameters) ? raw.parameters.parameter0 : undefined;
  if (mapId === INVALID || map === INVALID || !isJsonInteger(npcId)) return null;
  return { mapId, npcId, map };
}

export function checkSubAreaRecord(raw: unknown): SubAreaRecord | null {
  if (!isPlainObject(raw)) return null;
  const { id, areaId } = raw;
  const associatedZaapMapId = optionalInteger(raw.associatedZaapMapId);
  const name = namesField(raw.name);
  if (!isJsonInteger(id) || !isJsonInteger(areaId)) return null;
  if (associatedZaapMapId === INVALID || name === INVALID) return null;
  return { id, areaId, associatedZaapMapId, name };
}

export function checkAreaRecord(raw: unknown): AreaRecord | null {
  if (!isPlainObject(raw)) return null;
  const { id } = raw;
  const name = namesField(raw.name);
  if (!isJsonInteger(id) || name === INVALID) return null;
  return { id, name };
}

export function checkHintRecord(raw: unknown): HintRecord | null {
  if (!isPlainObject(raw)) return null;
  const { x, y, mapId, subareaId, worldMapId } = raw;
  if (![x, y, mapId, subareaId, worldMapId].every(isJsonInteger)) return null;
  return { x, y, mapId, subareaId, worldMapId } as HintRecord;
}

/** The records of one endpoint that pass their check, in their original order. */
export function keepValid<T>(raws: readonly unknown[], check: (raw: unknown) => T | null): T[] {
  const kept: T[] = [];
  for (const raw of raws) {
    const record = check(raw);
    if (record !== null) kept.push(record);
  }
  return kept;
}
