import { createContext, createMemo, useContext, type Accessor, type JSX } from 'solid-js';
import type { CatalogIndex } from '../../gamedata/catalogIndex';
import { buildItems, type ItemCollection } from '../../travel/items';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';

export const OUTSIDE_ITEMS_PROVIDER = 'useItems outside ItemsProvider';

interface ItemsValue {
  items: Accessor<ItemCollection>;
  wholeNow: () => void;
}

const ItemsContext = createContext<ItemsValue>();

export interface ItemsProviderProps {
  /** The catalog index; a newer one from a background refresh replaces it. */
  readonly base: CatalogIndex;
  /** While `base` is not whole: makes it whole at once (the whole one then replaces it). */
  readonly wholeNow?: () => void;
  readonly children: JSX.Element;
}

/**
 * The live items, where the settings store and the catalog meet: the index joined with the
 * document's own positions and corrections, in the effective language.
 */
export function ItemsProvider(props: ItemsProviderProps) {
  const { settings } = useStore();
  const { lang } = useI18n();
  // Items depend on own positions and corrections alone: opacity, theme or favourite changes keep them.
  const customs = createMemo(() => settings().customs);
  const fixes = createMemo(() => settings().fixes);
  const items = createMemo(() => buildItems(props.base, { customs: customs(), fixes: fixes() }, lang()));
  const wholeNow = () => {
    if (!props.base.complete) props.wholeNow?.();
  };
  return <ItemsContext.Provider value={{ items, wholeNow }}>{props.children}</ItemsContext.Provider>;
}

function useItemsValue(): ItemsValue {
  const value = useContext(ItemsContext);
  if (value === undefined) throw new Error(OUTSIDE_ITEMS_PROVIDER);
  return value;
}

export function useItems(): Accessor<ItemCollection> {
  return useItemsValue().items;
}

/**
 * Makes the items whole now when the start has not finished them yet: called where every item is
 * needed (a search, the settings sheet) before that need shows.
 */
export function useWholeItemsNow(): () => void {
  return useItemsValue().wholeNow;
}
