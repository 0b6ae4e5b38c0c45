import { fold } from '../gamedata/text';
import type { Language } from '../settings/language';
import { collatorFor } from './collation';
import type { ItemKind, ListItem } from './items';
import { sortFactsOf } from './sortFacts';

const KIND_ORDER: Readonly<Record<ItemKind, number>> = { position: 0, zaap: 1, npc: 2 };

/** Closeness values run from 0 to 4. */
const CLOSENESS_LEVELS = 5;

export const BUCKET_COUNT = 3 * CLOSENESS_LEVELS * 2;

/** Items laid out for searching, each row's key and folded name beside its item. */
export interface TableRows {
  readonly items: readonly ListItem[];
  readonly keys: readonly string[];
  readonly foldedNames: readonly string[];
  /** Bucket of each row at closeness 0; the closeness adds steps of 2 to it. */
  readonly bucketBase: Uint8Array;
}

/**
 * Rows sorted by kind, then name in the language's collation, then list order. A search walks
 * them once and drops each match into the bucket of its kind, closeness and having a place;
 * every bucket then comes out already in result order, with no sort per keystroke.
 */
export interface SearchTable extends TableRows {
  readonly lang: Language;
}

export function bucketBaseOf(item: ListItem): number {
  return KIND_ORDER[item.kind] * CLOSENESS_LEVELS * 2 + (item.positions.length > 0 ? 0 : 1);
}

export function bucketOf(base: number, closeness: number): number {
  return base + closeness * 2;
}

export function tableRows(items: readonly ListItem[], lang: Language): TableRows {
  const order = rankedOrder(items, lang) ?? collatedOrder(items, lang);
  const sorted = order.map((index) => items[index]);
  return {
    items: sorted,
    keys: sorted.map((item) => item.searchKey),
    foldedNames: sorted.map((item) => sortFactsOf(item)?.foldedName ?? fold(item.name)),
    bucketBase: Uint8Array.from(sorted, bucketBaseOf),
  };
}

/**
 * One table from two row sets whose kinds never meet (own positions, then the catalog's),
 * with some rows of the second set holding another item of the same name and key.
 */
export function joinRows(
  lang: Language,
  head: TableRows,
  tail: TableRows,
  tailReplacements: ReadonlyMap<number, ListItem>,
): SearchTable {
  const items = head.items.concat(tail.items);
  const bucketBase = new Uint8Array(items.length);
  bucketBase.set(head.bucketBase);
  bucketBase.set(tail.bucketBase, head.items.length);
  for (const [row, item] of tailReplacements) {
    items[head.items.length + row] = item;
    bucketBase[head.items.length + row] = bucketBaseOf(item);
  }
  return {
    lang,
    items,
    keys: head.keys.concat(tail.keys),
    foldedNames: head.foldedNames.concat(tail.foldedNames),
    bucketBase,
  };
}

const tables = new WeakMap<readonly ListItem[], SearchTable>();

export function setSearchTable(items: readonly ListItem[], table: SearchTable): void {
  tables.set(items, table);
}

/** The table of an item list in a language, made once per list and language. */
export function searchTableFor(items: readonly ListItem[], lang: Language): SearchTable {
  const cached = tables.get(items);
  if (cached !== undefined && cached.lang === lang) return cached;
  const table = { lang, ...tableRows(items, lang) };
  tables.set(items, table);
  return table;
}

// Kind, rank and list index packed into one number, so the order is a plain numeric sort.
const INDEX_SPAN = 2 ** 22;
const RANK_SPAN = 2 ** 22;

/** Fast path for items built by buildItems in this language: their names are already ranked. */
function rankedOrder(items: readonly ListItem[], lang: Language): number[] | null {
  if (items.length >= INDEX_SPAN) return null;
  const keys = new Float64Array(items.length);
  for (let index = 0; index < items.length; index++) {
    const item = items[index];
    const facts = sortFactsOf(item);
    if (facts === undefined || facts.lang !== lang || facts.rank >= RANK_SPAN) return null;
    keys[index] = (KIND_ORDER[item.kind] * RANK_SPAN + facts.rank) * INDEX_SPAN + index;
  }
  keys.sort();
  return Array.from(keys, (key) => key % INDEX_SPAN);
}

function collatedOrder(items: readonly ListItem[], lang: Language): number[] {
  const collator = collatorFor(lang);
  return items
    .map((_, index) => index)
    .sort(
      (a, b) =>
        KIND_ORDER[items[a].kind] - KIND_ORDER[items[b].kind] ||
        collator.compare(items[a].name, items[b].name) ||
        a - b,
    );
}
