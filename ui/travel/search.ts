import { ownKeyHolds, PLACE_FIELDS, PLACE_X, PLACE_Y, PLACE_ZONE } from '../gamedata/npcTable';
import { lazyList } from '../gamedata/onDemand';
import { fold, type Point } from '../gamedata/text';
import type { Language } from '../settings/language';
import { parseCoords } from './coords';
import type { ListItem } from './items';
import {
  BUCKET_COUNT,
  bucketOf,
  itemOfRow,
  npcBucketBase,
  rowCount,
  searchTableFor,
  type NpcRows,
  type SearchTable,
} from './searchTable';

/** How many results each list shows; search itself returns every match. */
export const RESULTS_LIMIT = 50;
export const NPC_CHOOSER_LIMIT = 6;

/** 0 same name, 1 name starts with the query, 2 a later word does, 3 inside a word, 4 matched elsewhere. */
export function closeness(foldedName: string, foldedQuery: string): number {
  return closenessOf(foldedName, foldedQuery, ` ${foldedQuery}`);
}

function closenessOf(foldedName: string, foldedQuery: string, laterWord: string): number {
  if (foldedName === foldedQuery) return 0;
  if (foldedName.startsWith(foldedQuery)) return 1;
  if (foldedName.includes(laterWord)) return 2;
  if (foldedName.includes(foldedQuery)) return 3;
  return 4;
}

/** The last text search on a table, so a query that only grows scans the previous matches alone. */
interface LastTextSearch {
  readonly foldedQuery: string;
  /** Table rows of its matches, ascending. */
  readonly rows: Uint32Array;
}

const lastTextSearches = new WeakMap<SearchTable, LastTextSearch>();

function matchesAllWords(key: string, words: readonly string[]): boolean {
  for (const word of words) {
    if (!key.includes(word)) return false;
  }
  return true;
}

const ZONE_UNKNOWN = 0;
const ZONE_HOLDS = 1;
const ZONE_LACKS = 2;

const DIGITS = /^[0-9]+$/;

/** The query's words, and whether each could stand in an id. */
interface Words {
  readonly words: readonly string[];
  readonly digitsOnly: readonly boolean[];
}

/**
 * Whether an NPC matches every word: in its id, its names, or the words of one of its places'
 * zones. A word cannot span two of them (it holds no space), so this answers as the whole key
 * would, and a zone shared by hundreds of NPCs is looked at once per word (`zoneMatches` remembers).
 */
function npcMatchesAllWords(rows: NpcRows, npc: number, { words, digitsOnly }: Words, zoneMatches: readonly Uint8Array[]): boolean {
  const { npcTable, zoneWords } = rows.base;
  const first = npcTable.placeStarts[npc];
  const end = npcTable.placeStarts[npc + 1];
  for (let w = 0; w < words.length; w++) {
    const word = words[w];
    if (ownKeyHolds(npcTable, npc, word, digitsOnly[w])) continue;
    const matches = zoneMatches[w];
    let found = false;
    for (let at = first; at < end && !found; at++) {
      const zone = npcTable.places[at * PLACE_FIELDS + PLACE_ZONE];
      if (matches[zone] === ZONE_UNKNOWN) matches[zone] = zoneWords[zone].includes(word) ? ZONE_HOLDS : ZONE_LACKS;
      found = matches[zone] === ZONE_HOLDS;
    }
    if (!found) return false;
  }
  return true;
}

function npcStandsAt(rows: NpcRows, npc: number, cell: Point): boolean {
  const replacement = rows.replaced.get(npc);
  if (replacement) return replacement.positions.some((place) => place.x === cell.x && place.y === cell.y);
  const { placeStarts, places } = rows.base.npcTable;
  for (let at = placeStarts[npc]; at < placeStarts[npc + 1]; at++) {
    if (places[at * PLACE_FIELDS + PLACE_X] === cell.x && places[at * PLACE_FIELDS + PLACE_Y] === cell.y) return true;
  }
  return false;
}

/**
 * The matches in result order, their items made when read. Table rows are already in name order
 * within each bucket, so counting the matches per bucket places every one of them directly (a
 * counting sort).
 */
function inBucketOrder(table: SearchTable, rows: Uint32Array, buckets: Uint8Array, count: number): readonly ListItem[] {
  const starts = new Uint32Array(BUCKET_COUNT + 1);
  for (let i = 0; i < count; i++) starts[buckets[i] + 1]++;
  for (let bucket = 0; bucket < BUCKET_COUNT; bucket++) starts[bucket + 1] += starts[bucket];
  const ordered = new Uint32Array(count);
  for (let i = 0; i < count; i++) ordered[starts[buckets[i]]++] = rows[i];
  return lazyList(count, (position) => itemOfRow(table, ordered[position]));
}

function atCell(table: SearchTable, cell: Point): readonly ListItem[] {
  const total = rowCount(table);
  const rows = new Uint32Array(total);
  const buckets = new Uint8Array(total);
  let count = 0;
  const { objects, npcs } = table;
  objects.items.forEach((item, row) => {
    if (item.positions.some((place) => place.x === cell.x && place.y === cell.y)) {
      rows[count] = row;
      buckets[count++] = bucketOf(objects.bucketBase[row], 0);
    }
  });
  if (npcs !== null) {
    for (let r = 0; r < npcs.order.length; r++) {
      const npc = npcs.order[r];
      if (!npcStandsAt(npcs, npc, cell)) continue;
      rows[count] = objects.items.length + r;
      buckets[count++] = bucketOf(npcBucketBase(npcs, npc), 0);
    }
  }
  return inBucketOrder(table, rows, buckets, count);
}

function byText(table: SearchTable, foldedQuery: string): readonly ListItem[] {
  const words = foldedQuery.split(' ');
  const queryWords: Words = { words, digitsOnly: words.map((word) => DIGITS.test(word)) };
  const laterWord = ` ${foldedQuery}`;
  const last = lastTextSearches.get(table);
  // Every word of a longer query holds a word of the shorter one, so it can only match less.
  const candidates = last && foldedQuery.startsWith(last.foldedQuery) ? last.rows : null;
  const candidateCount = candidates ? candidates.length : rowCount(table);
  const rows = new Uint32Array(candidateCount);
  const buckets = new Uint8Array(candidateCount);
  const { objects, npcs } = table;
  const objectCount = objects.items.length;
  const zoneMatches = npcs ? words.map(() => new Uint8Array(npcs.base.zones.length)) : [];
  let count = 0;
  for (let i = 0; i < candidateCount; i++) {
    const row = candidates ? candidates[i] : i;
    let bucketBase: number;
    let foldedName: string;
    if (row < objectCount) {
      if (!matchesAllWords(objects.keys[row], words)) continue;
      bucketBase = objects.bucketBase[row];
      foldedName = objects.foldedNames[row];
    } else {
      const rowsOfNpcs = npcs as NpcRows;
      const npc = rowsOfNpcs.order[row - objectCount];
      if (!npcMatchesAllWords(rowsOfNpcs, npc, queryWords, zoneMatches)) continue;
      bucketBase = npcBucketBase(rowsOfNpcs, npc);
      foldedName = rowsOfNpcs.foldedNames[npc];
    }
    rows[count] = row;
    buckets[count++] = bucketOf(bucketBase, closenessOf(foldedName, foldedQuery, laterWord));
  }
  lastTextSearches.set(table, { foldedQuery, rows: rows.subarray(0, count) });
  return inBucketOrder(table, rows, buckets, count);
}

/**
 * Every item the query finds, in result order: a coordinate pair finds what stands at that
 * cell, any other text finds items whose search key holds each of its words. Sorted by kind
 * (own positions, zaaps, NPCs), closeness of the name, having a place, name, then list order.
 * The items are made as the result is read, so taking the first few makes only those.
 */
export function searchItems(items: readonly ListItem[], query: string, lang: Language): readonly ListItem[] {
  const cell = parseCoords(query);
  if (cell !== null) return atCell(searchTableFor(items, lang), cell);
  const foldedQuery = fold(query);
  if (foldedQuery === '') return [];
  return byText(searchTableFor(items, lang), foldedQuery);
}
