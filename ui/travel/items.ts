import {
  adviseForCoordinates,
  adviseForCorrection,
  type CatalogIndex,
  type NpcEntry,
  type Place,
  type ZaapEntry,
} from '../gamedata/catalogIndex';
import { NAME_LANGUAGES } from '../gamedata/catalog';
import { fold, localName, positionKey } from '../gamedata/text';
import {
  DEFAULT_COLOR,
  recordKey,
  type Coordinates,
  type CustomPosition,
  type ItemId,
  type PlaceIcon,
  type Settings,
} from '../settings/document';
import { LANGUAGES, type Language } from '../settings/language';
import { messagesFor } from '../settings/messages';
import { joinRows, setSearchTable, tableRows, type TableRows } from './searchTable';
import { prepareSortFacts, shareSortFacts } from './sortFacts';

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

export interface ItemCollection {
  readonly base: CatalogIndex;
  readonly lang: Language;
  /** Own positions in stored order, then NPCs in catalog order, then zaaps in index order. */
  readonly items: readonly ListItem[];
  /** Typed keys: the number 12 and the text "12" are different items. */
  readonly byId: ReadonlyMap<ItemId, ListItem>;
}

/** Name of a zaap whose sub-area has no name in any language; the same word everywhere. */
export const ZAAP_FALLBACK_NAME = 'Zaap';

interface CatalogItems {
  readonly npcs: readonly ListItem[];
  readonly zaaps: readonly ListItem[];
  /** NPC positions in `npcs` by the key their corrections are filed under (the id in decimal). */
  readonly npcIndexesByKey: ReadonlyMap<string, readonly number[]>;
  /** The NPCs and zaaps laid out for search, and the row of each item there. */
  readonly rows: TableRows;
  readonly rowOf: ReadonlyMap<ListItem, number>;
}

// NPC and zaap items depend only on the index and the language, so a settings change reuses
// them whole; only own positions and corrected NPCs are made again.
const catalogItemsCache = new WeakMap<CatalogIndex, Map<Language, CatalogItems>>();

function catalogItemsFor(base: CatalogIndex, lang: Language): CatalogItems {
  let byLanguage = catalogItemsCache.get(base);
  if (byLanguage === undefined) {
    byLanguage = new Map();
    catalogItemsCache.set(base, byLanguage);
  }
  let prepared = byLanguage.get(lang);
  if (prepared === undefined) {
    prepared = makeCatalogItems(base, lang);
    byLanguage.set(lang, prepared);
  }
  return prepared;
}

/** Makes the catalog's items in a language ahead of their first use, so that use is quick. */
export function prepareCatalogItems(base: CatalogIndex, lang: Language): void {
  catalogItemsFor(base, lang);
}

function makeCatalogItems(base: CatalogIndex, lang: Language): CatalogItems {
  const { npcFallback } = messagesFor(lang);
  const npcs = base.npcs.map((entry) => npcItem(entry, lang, npcFallback));
  const zaaps = base.zaapEntries.map((entry) => zaapItem(entry, lang));
  const npcIndexesByKey = new Map<string, number[]>();
  npcs.forEach((item, index) => {
    const key = recordKey(item.id);
    const indexes = npcIndexesByKey.get(key);
    if (indexes) indexes.push(index);
    else npcIndexesByKey.set(key, [index]);
  });
  const catalogItems = [...npcs, ...zaaps];
  prepareSortFacts(catalogItems, lang);
  const rows = tableRows(catalogItems, lang);
  const rowOf = new Map(rows.items.map((item, row) => [item, row]));
  return { npcs, zaaps, npcIndexesByKey, rows, rowOf };
}

function npcItem(entry: NpcEntry, lang: Language, npcFallback: (parameters: { id: number }) => string): ListItem {
  const { id } = entry.npc;
  return {
    id,
    kind: 'npc',
    name: localName(entry.npc.names, lang) || npcFallback({ id }),
    icon: 'orb',
    color: DEFAULT_COLOR,
    positions: entry.positions,
    origin: entry.positions[0] ?? null,
    searchKey: entry.searchKey,
  };
}

function zaapItem(entry: ZaapEntry, lang: Language): ListItem {
  return {
    id: `zaap-${entry.zaap.mapId}`,
    kind: 'zaap',
    name: localName(entry.zaap.subArea, lang) || ZAAP_FALLBACK_NAME,
    icon: 'zaap',
    color: DEFAULT_COLOR,
    positions: [entry.place],
    origin: entry.place,
    searchKey: entry.searchKey,
  };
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

/** Joins the catalog index with the user's settings into the items everything else works on. */
export function buildItems(
  base: CatalogIndex,
  settings: Pick<Settings, 'customs' | 'fixes'>,
  lang: Language,
): ItemCollection {
  const catalogItems = catalogItemsFor(base, lang);
  const own = ownItemsFor(base, settings.customs, lang);

  // Only the corrected NPCs are made again; every other NPC item is shared with earlier builds.
  const npcs = catalogItems.npcs.slice();
  const correctedRows = new Map<number, ListItem>();
  for (const [key, fix] of Object.entries(settings.fixes)) {
    for (const index of catalogItems.npcIndexesByKey.get(key) ?? []) {
      const original = catalogItems.npcs[index];
      npcs[index] = correctedNpc(base, original, fix);
      correctedRows.set(catalogItems.rowOf.get(original) as number, npcs[index]);
    }
  }

  const items = [...own.items, ...npcs, ...catalogItems.zaaps];
  const byId = new Map<ItemId, ListItem>();
  for (const item of items) byId.set(item.id, item);
  // Laid out for search now, so the first keystroke after a change does not pay for it.
  setSearchTable(items, joinRows(lang, own.rows, catalogItems.rows, correctedRows));
  return { base, lang, items, byId };
}

const DECIMAL_DIGITS = /^[0-9]+$/;

/** The item a `fixes` or `zaapFor` key names: digits name an NPC by number, anything else a text id. */
export function itemForSettingsKey(collection: ItemCollection, key: string): ListItem | null {
  const id: ItemId = DECIMAL_DIGITS.test(key) ? Number(key) : key;
  return collection.byId.get(id) ?? null;
}

const npcItemsCache = new WeakMap<ItemCollection, readonly ListItem[]>();

/** The NPC items alone (what the correction editor searches), one list per collection so it is laid out once. */
export function npcItemsOf(collection: ItemCollection): readonly ListItem[] {
  let npcs = npcItemsCache.get(collection);
  if (npcs === undefined) {
    npcs = collection.items.filter((item) => item.kind === 'npc');
    npcItemsCache.set(collection, npcs);
  }
  return npcs;
}
