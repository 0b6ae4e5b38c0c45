import { npcPlaces, npcSearchKey, type CatalogIndex, type ZaapEntry } from '../gamedata/catalogIndex';
import { nameRef } from '../gamedata/npcTable';
import { madeOnDemand } from '../gamedata/onDemand';
import { NAME_LANGUAGES } from '../gamedata/catalog';
import { fold, localName, shownLanguage } from '../gamedata/text';
import { DEFAULT_COLOR } from '../settings/document';
import type { Language } from '../settings/language';
import { messagesFor } from '../settings/messages';
import { collatorFor } from './collation';
import type { ListItem } from './items';
import { tableRows, type TableRows } from './searchTable';
import { prepareSortFacts, recordSortFacts } from './sortFacts';

/** Name of a zaap whose sub-area has no name in any language; the same word everywhere. */
export const ZAAP_FALLBACK_NAME = 'Zaap';

/**
 * What the catalog's items need in one language, laid out once per index and language: the NPCs'
 * names and their order by name as arrays, their items made only when something shows them.
 */
export interface CatalogItems {
  readonly base: CatalogIndex;
  readonly lang: Language;
  /** The item of the NPC at a catalog position: made on first use, the same object while anything holds it. */
  readonly npcItem: (npc: number) => ListItem;
  /** Each NPC's shown name folded for search, by catalog position. */
  readonly npcFoldedNames: readonly string[];
  /** Catalog positions of the NPCs in the language's name order (catalog order among equal names). */
  readonly npcOrder: Uint32Array;
  readonly zaaps: readonly ListItem[];
  readonly zaapRows: TableRows;
}

// They depend only on the index and the language, so a settings change reuses them whole.
const catalogItemsCache = new WeakMap<CatalogIndex, Map<Language, CatalogItems>>();

export function catalogItemsFor(base: CatalogIndex, lang: Language): CatalogItems {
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

const LANGUAGE_INDEX = new Map(NAME_LANGUAGES.map((language, k) => [language, k]));

/** As localName, on the table: the reference of the name shown, or -1 when every name is empty. */
function shownNameRef(base: CatalogIndex, npc: number, lang: Language): number {
  const { npcTable } = base;
  const refIn = (language: (typeof NAME_LANGUAGES)[number]) => nameRef(npcTable, npc, LANGUAGE_INDEX.get(language) as number);
  const shown = shownLanguage((language) => npcTable.texts[refIn(language)] !== '', lang);
  return shown === null ? -1 : refIn(shown);
}

function makeCatalogItems(base: CatalogIndex, lang: Language): CatalogItems {
  const { npcFallback } = messagesFor(lang);
  const { npcTable } = base;
  const count = npcTable.count;
  const names = new Array<string>(count);
  const npcFoldedNames = new Array<string>(count);
  for (let npc = 0; npc < count; npc++) {
    const ref = shownNameRef(base, npc, lang);
    if (ref >= 0) {
      names[npc] = npcTable.texts[ref];
      npcFoldedNames[npc] = npcTable.foldedTexts[ref];
    } else {
      names[npc] = npcFallback({ id: npcTable.ids[npc] });
      npcFoldedNames[npc] = fold(names[npc]);
    }
  }

  const collator = collatorFor(lang);
  const npcOrder = Uint32Array.from({ length: count }, (_, npc) => npc).sort(
    (a, b) => collator.compare(names[a], names[b]) || a - b,
  );
  // Equal names share a rank, so items sort the same way however a list holds them.
  const ranks = new Uint32Array(count);
  for (let row = 1; row < count; row++) {
    const same = collator.compare(names[npcOrder[row - 1]], names[npcOrder[row]]) === 0;
    ranks[npcOrder[row]] = same ? ranks[npcOrder[row - 1]] : row;
  }

  const npcItem = madeOnDemand((npc): ListItem => {
    const positions = npcPlaces(base, npc);
    const item: ListItem = {
      id: npcTable.ids[npc],
      kind: 'npc',
      name: names[npc],
      icon: 'orb',
      color: DEFAULT_COLOR,
      positions,
      origin: positions[0] ?? null,
      searchKey: npcSearchKey(base, npc),
    };
    recordSortFacts(item, { lang, foldedName: npcFoldedNames[npc], rank: ranks[npc] });
    return item;
  });

  const zaaps = base.zaapEntries.map((entry) => zaapItem(entry, lang));
  prepareSortFacts(zaaps, lang);
  return { base, lang, npcItem, npcFoldedNames, npcOrder, zaaps, zaapRows: tableRows(zaaps, lang) };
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
