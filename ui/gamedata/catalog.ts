/** The five languages every game name is kept in, in document order. */
export const NAME_LANGUAGES = ['fr', 'en', 'de', 'es', 'pt'] as const;
export type NameLanguage = (typeof NAME_LANGUAGES)[number];

export type LocalizedNames = Record<NameLanguage, string>;

export interface MapPosition {
  x: number;
  y: number;
  mapId: number;
  worldMap: number;
  subAreaId: number;
}

export interface CatalogNpc {
  id: number;
  names: LocalizedNames;
  positions: MapPosition[];
}

export interface CatalogSubArea {
  id: number;
  areaId: number;
  zaapMapId: number | null;
  name: LocalizedNames;
}

export interface CatalogArea {
  id: number;
  name: LocalizedNames;
}

export const CATALOG_FORMAT = 1;

/** The game-data document: built by a download, stored whole, read back at each start. */
export interface Catalog {
  format: typeof CATALOG_FORMAT;
  version: string;
  fetchedAt: string;
  npcs: CatalogNpc[];
  zaaps: MapPosition[];
  subAreas: CatalogSubArea[];
  areas: CatalogArea[];
}

export function emptyNames(): LocalizedNames {
  return { fr: '', en: '', de: '', es: '', pt: '' };
}

/** A whole JSON number that survives a round trip through a double exactly. */
export function isJsonInteger(value: unknown): value is number {
  return typeof value === 'number' && Number.isSafeInteger(value);
}

/** -0 made 0, so that the page holds what a document's JSON text reads back as. */
export function normalizeZero(value: number): number {
  return value === 0 ? 0 : value;
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function readNames(value: unknown): LocalizedNames | null {
  if (!isPlainObject(value)) return null;
  const names = emptyNames();
  for (const language of NAME_LANGUAGES) {
    const text = value[language];
    if (typeof text !== 'string') return null;
    names[language] = text;
  }
  return names;
}

function readPosition(value: unknown): MapPosition | null {
  if (!isPlainObject(value)) return null;
  const { x, y, mapId, worldMap, subAreaId } = value;
  if (!isJsonInteger(x) || !isJsonInteger(y) || !isJsonInteger(mapId)) return null;
  if (!isJsonInteger(worldMap) || !isJsonInteger(subAreaId)) return null;
  return {
    x: normalizeZero(x),
    y: normalizeZero(y),
    mapId: normalizeZero(mapId),
    worldMap: normalizeZero(worldMap),
    subAreaId: normalizeZero(subAreaId),
  };
}

function readNpc(value: unknown): CatalogNpc | null {
  if (!isPlainObject(value)) return null;
  const { id } = value;
  if (!isJsonInteger(id) || id <= 0) return null;
  const names = readNames(value.names);
  const positions = readAll(value.positions, readPosition);
  if (names === null || positions === null) return null;
  return { id, names, positions };
}

function readSubArea(value: unknown): CatalogSubArea | null {
  if (!isPlainObject(value)) return null;
  const { id, areaId, zaapMapId } = value;
  if (!isJsonInteger(id) || !isJsonInteger(areaId)) return null;
  if (zaapMapId !== null && !isJsonInteger(zaapMapId)) return null;
  const name = readNames(value.name);
  if (name === null) return null;
  return {
    id: normalizeZero(id),
    areaId: normalizeZero(areaId),
    zaapMapId: zaapMapId === null ? null : normalizeZero(zaapMapId),
    name,
  };
}

function readArea(value: unknown): CatalogArea | null {
  if (!isPlainObject(value)) return null;
  const { id } = value;
  if (!isJsonInteger(id)) return null;
  const name = readNames(value.name);
  if (name === null) return null;
  return { id: normalizeZero(id), name };
}

/** Every element must pass: one bad record rejects the whole list. */
function readAll<T>(value: unknown, read: (item: unknown) => T | null): T[] | null {
  if (!Array.isArray(value)) return null;
  const items: T[] = [];
  for (const item of value) {
    const checked = read(item);
    if (checked === null) return null;
    items.push(checked);
  }
  return items;
}

/**
 * Checks a stored document and returns a clean copy holding only the known keys,
 * or null when any part of it breaks the format (the document is then treated as absent).
 */
export function validateCatalog(value: unknown): Catalog | null {
  if (!isPlainObject(value)) return null;
  const { format, version, fetchedAt } = value;
  if (format !== CATALOG_FORMAT) return null;
  if (typeof version !== 'string' || version.length === 0) return null;
  if (typeof fetchedAt !== 'string') return null;
  const npcs = readAll(value.npcs, readNpc);
  const zaaps = readAll(value.zaaps, readPosition);
  const subAreas = readAll(value.subAreas, readSubArea);
  const areas = readAll(value.areas, readArea);
  if (npcs === null || zaaps === null || subAreas === null || areas === null) return null;
  return { format: CATALOG_FORMAT, version, fetchedAt, npcs, zaaps, subAreas, areas };
}
