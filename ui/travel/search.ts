import { fold, type Point } from '../gamedata/text';
import type { Language } from '../settings/language';
import { parseCoords } from './coords';
import type { ListItem } from './items';
import { BUCKET_COUNT, bucketOf, searchTableFor, type SearchTable } from './searchTable';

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
  /** Table positions of its matches, ascending. */
  readonly positions: Uint32Array;
}

const lastTextSearches = new WeakMap<SearchTable, LastTextSearch>();

function matchesAllWords(key: string, words: readonly string[]): boolean {
  for (const word of words) {
    if (!key.includes(word)) return false;
  }
  return true;
}

/**
 * The matches in result order. Table rows are already in name order within each bucket, so
 * counting the matches per bucket places every one of them directly (a counting sort).
 */
function inBucketOrder(table: SearchTable, positions: Uint32Array, buckets: Uint8Array, count: number): ListItem[] {
  const starts = new Uint32Array(BUCKET_COUNT + 1);
  for (let i = 0; i < count; i++) starts[buckets[i] + 1]++;
  for (let bucket = 0; bucket < BUCKET_COUNT; bucket++) starts[bucket + 1] += starts[bucket];
  const results = new Array<ListItem>(count);
  for (let i = 0; i < count; i++) results[starts[buckets[i]]++] = table.items[positions[i]];
  return results;
}

function atCell(table: SearchTable, cell: Point): ListItem[] {
  const positions = new Uint32Array(table.items.length);
  const buckets = new Uint8Array(table.items.length);
  let count = 0;
  table.items.forEach((item, position) => {
    if (item.positions.some((place) => place.x === cell.x && place.y === cell.y)) {
      positions[count] = position;
      buckets[count++] = bucketOf(table.bucketBase[position], 0);
    }
  });
  return inBucketOrder(table, positions, buckets, count);
}

function byText(table: SearchTable, foldedQuery: string): ListItem[] {
  const words = foldedQuery.split(' ');
  const laterWord = ` ${foldedQuery}`;
  const last = lastTextSearches.get(table);
  // Every word of a longer query holds a word of the shorter one, so it can only match less.
  const candidates = last && foldedQuery.startsWith(last.foldedQuery) ? last.positions : null;
  const candidateCount = candidates ? candidates.length : table.items.length;
  const positions = new Uint32Array(candidateCount);
  const buckets = new Uint8Array(candidateCount);
  let count = 0;
  for (let i = 0; i < candidateCount; i++) {
    const position = candidates ? candidates[i] : i;
    if (!matchesAllWords(table.keys[position], words)) continue;
    positions[count] = position;
    buckets[count++] = bucketOf(table.bucketBase[position], closenessOf(table.foldedNames[position], foldedQuery, laterWord));
  }
  lastTextSearches.set(table, { foldedQuery, positions: positions.subarray(0, count) });
  return inBucketOrder(table, positions, buckets, count);
}

/**
 * Every item the query finds, in result order: a coordinate pair finds what stands at that
 * cell, any other text finds items whose search key holds each of its words. Sorted by kind
 * (own positions, zaaps, NPCs), closeness of the name, having a place, name, then list order.
 */
export function searchItems(items: readonly ListItem[], query: string, lang: Language): ListItem[] {
  const cell = parseCoords(query);
  if (cell !== null) return atCell(searchTableFor(items, lang), cell);
  const foldedQuery = fold(query);
  if (foldedQuery === '') return [];
  return byText(searchTableFor(items, lang), foldedQuery);
}
