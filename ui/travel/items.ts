import { adviseForCoordinates, adviseForCorrection, type CatalogIndex, type Place } from '../gamedata/catalogIndex';
import { NAME_LANGUAGES } from '../gamedata/catalog';
import { npcsWithId } from '../gamedata/npcTable';
import { lazyList } from '../gamedata/onDemand';
import { fold, positionKey } from '../gamedata/text';
import { type Coordinates, type CustomPosition, type ItemId, type PlaceIcon, type Settings } from '../settings/document';
import { LANGUAGES, type Language } from '../settings/language';
import { messagesFor } from '../settings/messages';
import { catalogItemsFor, type CatalogItems } from './catalogItems';
import { joinRows, setSearchTable, tableRows, type NpcRows, type TableRows } from './searchTable';
import { prepareSortFacts, shareSortFacts } from './sortFacts';

export { ZAAP_FALLBACK_NAME } from './catalogItems';

export type ItemKind = 'npc' | 'position' | 'zaap';

/** Everything the user can find, favour, click or copy: an NPC, a zaap or an own position. */
export interface ListItem {
  /** NPC: its number; own position: its stored text id; zaap: "zaap-" and its map id. */
  readonly id: ItemId;
  readonly kind: ItemKind;
  readonly name: string;
  readonly icon: PlaceIcon;
  readonly color: string;
  /** Most relevant first; an NPC may have none. */
  readonly positions: readonly Place[];
  /** An NPC's uncorrected first place; for the others their first place. */
  readonly origin: Place | null;
  readonly searchKey: string;
}

/**
 * The items of a catalog and settings. Catalog NPCs are made when first read, through `items`,
 * `byId` or a search, and stay the same objects while anything holds them.
 */
export interface ItemCollection {
  readonly base: CatalogIndex;
  readonly lang: Language;
  /** Own positions in stored order, then NPCs in catalog order, then zaaps in index order. */
  readonly items: readonly ListItem[];
  /** Typed keys: the number 12 and the text "12" are different items. */
  readonly byId: ReadonlyMap<ItemId, ListItem>;
}

/** Makes the catalog's items in a language ahead of their first use, so that use is quick. */
export function prepareCatalogItems(base: CatalogIndex, lang: Language): void {
  catalogItemsFor(base, lang);
}

/** The NPC moved to the corrected cell; its other places, name and search key stay. */
function correctedNpc(base: CatalogIndex, item: ListItem, fix: Coordinates): ListItem {
  const { origin } = item;
  const zaap = adviseForCorrection(base, origin, fix.x, fix.y);
  const first: Place = origin ? { ...origin, x: fix.x, y: fix.y, zaap } : { x: fix.x, y: fix.y, zaap };
  const corrected: ListItem = { ...item, positions: [first, ...item.positions.slice(1)] };
  shareSortFacts(item, corrected);
  return corrected;
}

// Any word of these texts, in any interface language, finds every own position.
const CUSTOM_POSITION_WORDS = fold(LANGUAGES.map((lang) => messagesFor(lang).customPosition).join(' '));

function ownPositionItem(base: CatalogIndex, custom: CustomPosition): ListItem {
  const place: Place = {
    x: custom.x,
    y: custom.y,
    zaap: custom.zaap ?? adviseForCoordinates(base, custom.x, custom.y),
  };
  const zaap = place.zaap ? base.zaapAt.get(positionKey(place.zaap)) : undefined;
  const zaapWords = zaap ? ['zaap', ...NAME_LANGUAGES.map((language) => zaap.subArea[language])] : [];
  return {
    id: custom.id,
    kind: 'position',
    name: custom.name,
    icon: custom.icon,
    color: custom.color,
    positions: [place],
    origin: place,
    searchKey: [fold(custom.name), CUSTOM_POSITION_WORDS, ...zaapWords.map(fold)].filter(Boolean).join(' '),
  };
}

interface OwnItems {
  readonly base: CatalogIndex;
  readonly lang: Language;
  readonly items: readonly ListItem[];
  readonly rows: TableRows;
}

// Most settings changes leave the list of own positions as it was, and with it their items.
const ownItemsCache = new WeakMap<readonly CustomPosition[], OwnItems>();

function ownItemsFor(base: CatalogIndex, customs: readonly CustomPosition[], lang: Language): OwnItems {
  const cached = ownItemsCache.get(customs);
  if (cached !== undefined && cached.base === base && cached.lang === lang) return cached;
  const items = customs.map((custom) => ownPositionItem(base, custom));
  prepareSortFacts(items, lang);
  const own = { base, lang, items, rows: tableRows(items, lang) };
  ownItemsCache.set(customs, own);
  return own;
}

const DECIMAL_DIGITS = /^[0-9]+$/;

/** The catalog positions of the NPCs a `fixes` or `zaapFor` key names: the NPC id in decimal, as stored. */
function npcsOfKey(base: CatalogIndex, key: string): number[] {
  if (!DECIMAL_DIGITS.test(key)) return [];
  const id = Number(key);
  return String(id) === key ? npcsWithId(base.npcTable, id) : [];
}

/**
 * Items by id, as a map filled from the list in order would hold them (a later item wins an id),
 * but making an NPC's item only when it is asked for.
 */
class ItemsById implements ReadonlyMap<ItemId, ListItem> {
  private whole: Map<ItemId, ListItem> | null = null;

  constructor(
    private readonly base: CatalogIndex,
    private readonly items: readonly ListItem[],
    /** Own positions and zaaps, the later winning an id. */
    private readonly named: ReadonlyMap<ItemId, ListItem>,
    private readonly npcItem: (npc: number) => ListItem,
  ) {}

  get(id: ItemId): ListItem | undefined {
    if (typeof id === 'number') {
      const npcs = npcsWithId(this.base.npcTable, id);
      if (npcs.length > 0) return this.npcItem(npcs[npcs.length - 1]);
    }
    return this.named.get(id);
  }

  has(id: ItemId): boolean {
    return this.get(id) !== undefined;
  }

  /** Walking every entry makes every item: only tools and tests do. */
  private all(): Map<ItemId, ListItem> {
    if (this.whole === null) {
      this.whole = new Map();
      for (const item of this.items) this.whole.set(item.id, item);
    }
    return this.whole;
  }

  get size(): number {
    return this.all().size;
  }

  forEach(visit: (item: ListItem, id: ItemId, map: ReadonlyMap<ItemId, ListItem>) => void): void {
    this.all().forEach((item, id) => visit(item, id, this));
  }

  entries() {
    return this.all().entries();
  }

  keys() {
    return this.all().keys();
  }

  values() {
    return this.all().values();
  }

  [Symbol.iterator]() {
    return this.all()[Symbol.iterator]();
  }
}

/** Per collection, its NPC rows for search, which the NPC items alone share. */
const npcRowsOfCollection = new WeakMap<ItemCollection, NpcRows>();

function npcRowsFor(catalogItems: CatalogItems, replaced: ReadonlyMap<number, ListItem>): NpcRows {
  return {
    base: catalogItems.base,
    order: catalogItems.npcOrder,
    foldedNames: catalogItems.npcFoldedNames,
    replaced,
    item: (npc) => replaced.get(npc) ?? catalogItems.npcItem(npc),
  };
}

/** Joins the catalog index with the user's settings into the items everything else works on. */
export function buildItems(
  base: CatalogIndex,
  settings: Pick<Settings, 'customs' | 'fixes'>,
  lang: Language,
): ItemCollection {
  const catalogItems = catalogItemsFor(base, lang);
  const own = ownItemsFor(base, settings.customs, lang);

  // Only the corrected NPCs are made here; every other NPC item is shared with earlier builds.
  const replaced = new Map<number, ListItem>();
  for (const [key, fix] of Object.entries(settings.fixes)) {
    for (const npc of npcsOfKey(base, key)) replaced.set(npc, correctedNpc(base, catalogItems.npcItem(npc), fix));
  }
  const npcRows = npcRowsFor(catalogItems, replaced);

  const ownCount = own.items.length;
  const npcEnd = ownCount + base.npcTable.count;
  const items = lazyList(npcEnd + catalogItems.zaaps.length, (position) => {
    if (position < ownCount) return own.items[position];
    if (position < npcEnd) return npcRows.item(position - ownCount);
    return catalogItems.zaaps[position - npcEnd];
  });
  const named = new Map<ItemId, ListItem>();
  for (const item of own.items) named.set(item.id, item);
  for (const item of catalogItems.zaaps) named.set(item.id, item);
  const collection = { base, lang, items, byId: new ItemsById(base, items, named, npcRows.item) };
  // Laid out for search now, so the first keystroke after a change does not pay for it.
  setSearchTable(items, { lang, objects: joinRows(own.rows, catalogItems.zaapRows), npcs: npcRows });
  npcRowsOfCollection.set(collection, npcRows);
  return collection;
}

/** The item a `fixes` or `zaapFor` key names: digits name an NPC by number, anything else a text id. */
export function itemForSettingsKey(collection: ItemCollection, key: string): ListItem | null {
  const id: ItemId = DECIMAL_DIGITS.test(key) ? Number(key) : key;
  return collection.byId.get(id) ?? null;
}

const npcItemsCache = new WeakMap<ItemCollection, readonly ListItem[]>();

const NO_ROWS: TableRows = { items: [], keys: [], foldedNames: [], bucketBase: new Uint8Array(0) };

/** The NPC items alone (what the correction editor searches), one list per collection so it is laid out once. */
export function npcItemsOf(collection: ItemCollection): readonly ListItem[] {
  let npcs = npcItemsCache.get(collection);
  if (npcs === undefined) {
    const rows = npcRowsOfCollection.get(collection);
    if (rows === undefined) throw new Error('the collection was not made by buildItems');
    npcs = lazyList(collection.base.npcTable.count, rows.item);
    setSearchTable(npcs, { lang: collection.lang, objects: NO_ROWS, npcs: rows });
    npcItemsCache.set(collection, npcs);
  }
  return npcs;
}
