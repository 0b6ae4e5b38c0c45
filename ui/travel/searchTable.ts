import type { CatalogIndex } from '../gamedata/catalogIndex';
import { placeCount } from '../gamedata/npcTable';
import { fold } from '../gamedata/text';
import type { Language } from '../settings/language';
import { collatorFor } from './collation';
import type { ItemKind, ListItem } from './items';
import { sortFactsOf } from './sortFacts';

const KIND_ORDER: Readonly<Record<ItemKind, number>> = { position: 0, zaap: 1, npc: 2 };

/** Closeness values run from 0 to 4. */
const CLOSENESS_LEVELS = 5;

export const BUCKET_COUNT = 3 * CLOSENESS_LEVELS * 2;

/** Items held as objects laid out for searching, each row's key and folded name beside its item. */
export interface TableRows {
  readonly items: readonly ListItem[];
  readonly keys: readonly string[];
  readonly foldedNames: readonly string[];
  /** Bucket of each row at closeness 0; the closeness adds steps of 2 to it. */
  readonly bucketBase: Uint8Array;
}

/**
 * The catalog's NPCs as search rows, read from the compact index: only the items a search
 * result is asked for are made.
 */
export interface NpcRows {
  readonly base: CatalogIndex;
  /** Catalog positions of the NPCs, one per row, in the language's name order. */
  readonly order: Uint32Array;
  /** Each NPC's shown name folded, by catalog position. */
  readonly foldedNames: readonly string[];
  /** Items that stand for some NPCs instead of the catalog's (corrected ones), by catalog position. */
  readonly replaced: ReadonlyMap<number, ListItem>;
  /** The item a row shows for the NPC at a catalog position, replaced or the catalog's. */
  readonly item: (npc: number) => ListItem;
}

/**
 * Rows sorted by kind, then name in the language's collation, then list order: the rows of items
 * held as objects (own positions and zaaps, or any list given), then the catalog's NPC rows. A
 * search walks them once and drops each match into the bucket of its kind, closeness and having a
 * place; every bucket then comes out already in result order, with no sort per keystroke.
 */
export interface SearchTable {
  readonly lang: Language;
  readonly objects: TableRows;
  readonly npcs: NpcRows | null;
}

export function bucketBaseOf(item: ListItem): number {
  return kindBase(item.kind) + (item.positions.length > 0 ? 0 : 1);
}

function kindBase(kind: ItemKind): number {
  return KIND_ORDER[kind] * CLOSENESS_LEVELS * 2;
}

export function bucketOf(base: number, closeness: number): number {
  return base + closeness * 2;
}

/** The bucket of an NPC row at closeness 0. */
export function npcBucketBase(rows: NpcRows, npc: number): number {
  const replacement = rows.replaced.get(npc);
  const placed = replacement ? replacement.positions.length > 0 : placeCount(rows.base.npcTable, npc) > 0;
  return kindBase('npc') + (placed ? 0 : 1);
}

export function rowCount(table: SearchTable): number {
  return table.objects.items.length + (table.npcs?.order.length ?? 0);
}

export function itemOfRow(table: SearchTable, row: number): ListItem {
  const { objects, npcs } = table;
  if (row < objects.items.length) return objects.items[row];
  const rows = npcs as NpcRows;
  return rows.item(rows.order[row - objects.items.length]);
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

/** One row set from two whose kinds never meet (own positions, then zaaps). */
export function joinRows(head: TableRows, tail: TableRows): TableRows {
  const bucketBase = new Uint8Array(head.items.length + tail.items.length);
  bucketBase.set(head.bucketBase);
  bucketBase.set(tail.bucketBase, head.items.length);
  return {
    items: head.items.concat(tail.items),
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
  const table = { lang, objects: tableRows(items, lang), npcs: null };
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
