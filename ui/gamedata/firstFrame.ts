import { isPlainObject, isJsonInteger, validateCatalog, type Catalog, type CatalogNpc } from './catalog';
import type { CatalogIndex } from './catalogIndex';

export const FIRST_FRAME_FORMAT = 1;

/**
 * What the launcher's first frame is drawn from, stored beside the catalog with the settings: the
 * catalog with only the NPCs the settings name, read at start instead of the whole catalog, which
 * follows behind the first frame.
 */
export interface FirstFrame {
  format: typeof FIRST_FRAME_FORMAT;
  /** The NPC numbers it was made for, in increasing order; a number the catalog does not know has no NPC in it. */
  npcIds: number[];
  catalog: Catalog;
}

/** Equal for two first frames with the same content: the catalog's version and the NPCs asked for. */
export function firstFrameKey(version: string, npcIds: ReadonlySet<number>): string {
  return `${version}\n${sortedIds(npcIds).join(',')}`;
}

function sortedIds(ids: Iterable<number>): number[] {
  return [...ids].sort((a, b) => a - b);
}

/** The rows of `index` whose NPC is in `npcIds`, in catalog order. */
function rowsOf(index: CatalogIndex, npcIds: ReadonlySet<number>): number[] {
  const rows: number[] = [];
  const { ids, count } = index.npcTable;
  for (let row = 0; row < count; row++) if (npcIds.has(ids[row])) rows.push(row);
  return rows;
}

/**
 * The key of the first frame `makeFirstFrame` would make, without making it; null when it would
 * make none. Cheap for the whole index, which a settings change does not make scan its NPCs.
 */
export function firstFrameKeyFor(index: CatalogIndex, npcIds: ReadonlySet<number>): string | null {
  if (!index.complete && rowsOf(index, npcIds).length < npcIds.size) return null;
  return firstFrameKey(index.version, npcIds);
}

/**
 * The first frame for `npcIds` from `index`, or null when a first index misses one of them: only
 * the whole index can tell an NPC the catalog does not know from one not indexed yet.
 */
export function makeFirstFrame(index: CatalogIndex, npcIds: ReadonlySet<number>): FirstFrame | null {
  const rows = rowsOf(index, npcIds);
  if (!index.complete && rows.length < npcIds.size) return null;
  const npcs: CatalogNpc[] = rows.map((row) => index.npcs[row].npc);
  return { format: FIRST_FRAME_FORMAT, npcIds: sortedIds(npcIds), catalog: { ...index.geography, npcs } };
}

/** A stored first frame that may be drawn from: its catalog, and its key to tell when it is outdated. */
export interface CheckedFirstFrame {
  catalog: Catalog;
  key: string;
}

/**
 * The stored first frame, when the document is a well-formed first frame made for every NPC in
 * `npcIds` (the settings of this start); null otherwise, and the start reads the whole catalog.
 */
export function readFirstFrame(value: unknown, npcIds: ReadonlySet<number>): CheckedFirstFrame | null {
  if (!isPlainObject(value) || value.format !== FIRST_FRAME_FORMAT || !Array.isArray(value.npcIds)) return null;
  if (!value.npcIds.every(isJsonInteger)) return null;
  const madeFor = new Set<number>(value.npcIds);
  for (const id of npcIds) if (!madeFor.has(id)) return null;
  const catalog = validateCatalog(value.catalog);
  return catalog === null ? null : { catalog, key: firstFrameKey(catalog.version, madeFor) };
}
