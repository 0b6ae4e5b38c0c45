import { NAME_LANGUAGES, type CatalogNpc } from './catalog';
import { fold } from './text';

/** Whole numbers in a typed array: 32-bit when every value fits, else doubles, which hold any of them exactly. */
export type WholeNumbers = Int32Array | Float64Array;

export const NAMES_PER_NPC = NAME_LANGUAGES.length;

/** Each place is five numbers: x, y, map id, world map and the zone it stands in (see CatalogIndex.zones). */
export const PLACE_FIELDS = 5;
export const PLACE_X = 0;
export const PLACE_Y = 1;
export const PLACE_MAP_ID = 2;
export const PLACE_WORLD_MAP = 3;
export const PLACE_ZONE = 4;

/**
 * The NPCs of a catalog, in catalog order, as a few arrays instead of objects: thousands of NPCs
 * then weigh a few hundred bytes each. NPC n's names are `texts[nameRefs[n * NAMES_PER_NPC + k]]`
 * in NAME_LANGUAGES order; its places are rows `placeStarts[n]` to `placeStarts[n + 1]` of `places`.
 */
export interface NpcTable {
  readonly count: number;
  readonly ids: WholeNumbers;
  readonly nameRefs: Uint32Array;
  /** Each distinct name once, and its search fold at the same position. */
  readonly texts: readonly string[];
  readonly foldedTexts: readonly string[];
  readonly placeStarts: Uint32Array;
  readonly places: WholeNumbers;
}

const INT32_MIN = -(2 ** 31);
const INT32_MAX = 2 ** 31 - 1;

const fitsInt32 = (value: number) => value >= INT32_MIN && value <= INT32_MAX;

function wholeNumbers(length: number, fitInt32: boolean): WholeNumbers {
  return fitInt32 ? new Int32Array(length) : new Float64Array(length);
}

function allFitInt32(npcs: readonly CatalogNpc[]): { ids: boolean; places: boolean } {
  let ids = true;
  let places = true;
  for (const npc of npcs) {
    ids &&= fitsInt32(npc.id);
    for (const { x, y, mapId, worldMap } of npc.positions) {
      places &&= fitsInt32(x) && fitsInt32(y) && fitsInt32(mapId) && fitsInt32(worldMap);
    }
  }
  return { ids, places };
}

/** A table filled one NPC at a time, so that a large catalog can be laid out in slices. */
export interface NpcTableFill {
  /** How many NPCs are in so far. */
  readonly filled: number;
  readonly total: number;
  /** Lays out the next NPC of the list. */
  addNext(): void;
  /** The table, once every NPC is in; the list it was made from is no longer referenced. */
  finish(): NpcTable;
}

/** `zoneOf` gives the zone number a place stores for a sub-area id. */
export function startNpcTable(list: readonly CatalogNpc[], zoneOf: (subAreaId: number) => number): NpcTableFill {
  let npcs = list;
  const count = npcs.length;
  const fits = allFitInt32(npcs);
  const placeStarts = new Uint32Array(count + 1);
  for (let n = 0; n < count; n++) placeStarts[n + 1] = placeStarts[n] + npcs[n].positions.length;
  const ids = wholeNumbers(count, fits.ids);
  const nameRefs = new Uint32Array(count * NAMES_PER_NPC);
  const places = wholeNumbers(placeStarts[count] * PLACE_FIELDS, fits.places);
  const texts: string[] = [];
  const foldedTexts: string[] = [];
  const refOf = new Map<string, number>();

  const intern = (text: string): number => {
    let ref = refOf.get(text);
    if (ref === undefined) {
      ref = texts.length;
      refOf.set(text, ref);
      texts.push(text);
      foldedTexts.push(fold(text));
    }
    return ref;
  };

  let filled = 0;
  return {
    get filled() {
      return filled;
    },
    total: count,
    addNext() {
      const npc = npcs[filled];
      ids[filled] = npc.id;
      NAME_LANGUAGES.forEach((language, k) => {
        nameRefs[filled * NAMES_PER_NPC + k] = intern(npc.names[language]);
      });
      let row = placeStarts[filled] * PLACE_FIELDS;
      for (const { x, y, mapId, worldMap, subAreaId } of npc.positions) {
        places[row + PLACE_X] = x;
        places[row + PLACE_Y] = y;
        places[row + PLACE_MAP_ID] = mapId;
        places[row + PLACE_WORLD_MAP] = worldMap;
        places[row + PLACE_ZONE] = zoneOf(subAreaId);
        row += PLACE_FIELDS;
      }
      filled++;
    },
    finish() {
      if (filled < count) throw new Error(`the NPC table is finished with ${filled} of ${count} NPCs`);
      npcs = [];
      refOf.clear();
      return { count, ids, nameRefs, texts, foldedTexts, placeStarts, places };
    },
  };
}

export function placeCount(table: NpcTable, npc: number): number {
  return table.placeStarts[npc + 1] - table.placeStarts[npc];
}

/** The NPC's name in each language, by reference into the table's texts. */
export function nameRef(table: NpcTable, npc: number, languageIndex: number): number {
  return table.nameRefs[npc * NAMES_PER_NPC + languageIndex];
}

/**
 * What a search matches an NPC against besides its zones: its id, then its names folded, the empty
 * ones left out (a name the NPC holds in several languages comes once per language).
 */
export function ownKeyParts(table: NpcTable, npc: number): string[] {
  const parts = [String(table.ids[npc])];
  for (let k = 0; k < NAMES_PER_NPC; k++) {
    const folded = table.foldedTexts[nameRef(table, npc, k)];
    if (folded !== '') parts.push(folded);
  }
  return parts;
}

/**
 * Whether a folded word (no space in it) stands in the NPC's id or folded names: what a search of
 * the joined parts would answer, without joining them.
 */
export function ownKeyHolds(table: NpcTable, npc: number, word: string, digitsOnly: boolean): boolean {
  if (digitsOnly && String(table.ids[npc]).includes(word)) return true;
  const first = npc * NAMES_PER_NPC;
  for (let k = 0; k < NAMES_PER_NPC; k++) {
    const ref = table.nameRefs[first + k];
    // Names are often the same in several languages: each is looked at once.
    if (k > 0 && table.nameRefs[first + k - 1] === ref) continue;
    if (table.foldedTexts[ref].includes(word)) return true;
  }
  return false;
}

const npcsByIdCache = new WeakMap<NpcTable, Uint32Array>();

/** The table's NPC positions sorted by id, then position: a lookup by id is a binary search. */
function npcsById(table: NpcTable): Uint32Array {
  let sorted = npcsByIdCache.get(table);
  if (sorted === undefined) {
    const { ids } = table;
    sorted = Uint32Array.from({ length: table.count }, (_, npc) => npc).sort((a, b) => ids[a] - ids[b] || a - b);
    npcsByIdCache.set(table, sorted);
  }
  return sorted;
}

/** The positions of the NPCs with this id, in catalog order: a catalog may repeat an id. */
export function npcsWithId(table: NpcTable, id: number): number[] {
  const sorted = npcsById(table);
  let low = 0;
  let high = sorted.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (table.ids[sorted[middle]] < id) low = middle + 1;
    else high = middle;
  }
  const found: number[] = [];
  for (let at = low; at < sorted.length && table.ids[sorted[at]] === id; at++) found.push(sorted[at]);
  return found;
}
