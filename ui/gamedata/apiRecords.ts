import { NAME_LANGUAGES, isJsonInteger, isPlainObject, normalizeZero } from './catalog';

/**
 * The checks applied to each record the game-data API sends. A record that fails
 * is dropped alone (the checker gives null); the rest of its page is kept. Whole numbers
 * are kept with -0 made 0, as the stored catalog will read them back.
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

/**
 * The longest name kept, in UTF-16 units. The game's longest names are a few dozen characters;
 * a name of megabytes is not one, and every search would fold it again.
 */
export const NAME_MAX_LENGTH = 512;

const INVALID = Symbol('invalid');

function namesField(value: unknown): ApiNames | typeof INVALID {
  if (value === undefined || value === null) return null;
  if (!isPlainObject(value)) return INVALID;
  for (const language of NAME_LANGUAGES) {
    const text = value[language];
    if (typeof text === 'string' && text.length > NAME_MAX_LENGTH) return INVALID;
  }
  return value;
}

function optionalInteger(value: unknown): number | null | typeof INVALID {
  if (value === undefined || value === null) return null;
  return isJsonInteger(value) ? normalizeZero(value) : INVALID;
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
  if (!isJsonInteger(posX) || !isJsonInteger(posY) || !isJsonInteger(subAreaId) || !isJsonInteger(worldMap)) return INVALID;
  return {
    posX: normalizeZero(posX),
    posY: normalizeZero(posY),
    subAreaId: normalizeZero(subAreaId),
    worldMap: normalizeZero(worldMap),
  };
}

export function checkObjectiveRecord(raw: unknown): ObjectiveRecord | null {
  if (!isPlainObject(raw)) return null;
  const mapId = optionalInteger(raw.mapId);
  const map = checkObjectiveMap(raw.map);
  const npcId = isPlainObject(raw.parameters) ? raw.parameters.parameter0 : undefined;
  if (mapId === INVALID || map === INVALID || !isJsonInteger(npcId)) return null;
  return { mapId, npcId: normalizeZero(npcId), map };
}

export function checkSubAreaRecord(raw: unknown): SubAreaRecord | null {
  if (!isPlainObject(raw)) return null;
  const { id, areaId } = raw;
  const associatedZaapMapId = optionalInteger(raw.associatedZaapMapId);
  const name = namesField(raw.name);
  if (!isJsonInteger(id) || !isJsonInteger(areaId)) return null;
  if (associatedZaapMapId === INVALID || name === INVALID) return null;
  return { id: normalizeZero(id), areaId: normalizeZero(areaId), associatedZaapMapId, name };
}

export function checkAreaRecord(raw: unknown): AreaRecord | null {
  if (!isPlainObject(raw)) return null;
  const { id } = raw;
  const name = namesField(raw.name);
  if (!isJsonInteger(id) || name === INVALID) return null;
  return { id: normalizeZero(id), name };
}

export function checkHintRecord(raw: unknown): HintRecord | null {
  if (!isPlainObject(raw)) return null;
  const { x, y, mapId, subareaId, worldMapId } = raw;
  if (!isJsonInteger(x) || !isJsonInteger(y) || !isJsonInteger(mapId)) return null;
  if (!isJsonInteger(subareaId) || !isJsonInteger(worldMapId)) return null;
  return {
    x: normalizeZero(x),
    y: normalizeZero(y),
    mapId: normalizeZero(mapId),
    subareaId: normalizeZero(subareaId),
    worldMapId: normalizeZero(worldMapId),
  };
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
