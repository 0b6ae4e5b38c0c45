import { createContext, useContext, useMemo, type ReactNode } from 'react';
import type { CatalogIndex } from '../../gamedata/catalogIndex';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { buildItems, type ItemCollection } from '../../travel/items';

export const OUTSIDE_ITEMS_PROVIDER = 'useItems outside ItemsProvider';

const ItemsContext = createContext<ItemCollection | null>(null);

export interface ItemsProviderProps {
  /** The catalog index; a newer one from a background refresh replaces it. */
  readonly base: CatalogIndex;
  readonly children: ReactNode;
}

/**
 * The live items, where the settings store and the catalog meet: the index joined with the
 * document's own positions and corrections, in the effective language.
 */
export function ItemsProvider({ base, children }: ItemsProviderProps) {
  const { settings } = useStore();
  const { lang } = useI18n();
  // Items depend on own positions and corrections alone: opacity, theme or favourite changes keep them.
  const { customs, fixes } = settings;
  const items = useMemo(() => buildItems(base, { customs, fixes }, lang), [base, customs, fixes, lang]);
  return <ItemsContext.Provider value={items}>{children}</ItemsContext.Provider>;
}

export function useItems(): ItemCollection {
  const items = useContext(ItemsContext);
  if (items === null) throw new Error(OUTSIDE_ITEMS_PROVIDER);
  return items;
}
