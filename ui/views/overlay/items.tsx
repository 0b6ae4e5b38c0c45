import { createContext, useCallback, useContext, useMemo, type ReactNode } from 'react';
import type { CatalogIndex } from '../../gamedata/catalogIndex';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { buildItems, type ItemCollection } from '../../travel/items';

export const OUTSIDE_ITEMS_PROVIDER = 'useItems outside ItemsProvider';

const ItemsContext = createContext<ItemCollection | null>(null);
const WholeItemsContext = createContext<() => void>(() => undefined);

export interface ItemsProviderProps {
  /** The catalog index; a newer one from a background refresh replaces it. */
  readonly base: CatalogIndex;
  /** While `base` is not whole: makes it whole at once (the whole one then replaces it). */
  readonly wholeNow?: () => void;
  readonly children: ReactNode;
}

/**
 * The live items, where the settings store and the catalog meet: the index joined with the
 * document's own positions and corrections, in the effective language.
 */
export function ItemsProvider({ base, wholeNow, children }: ItemsProviderProps) {
  const { settings } = useStore();
  const { lang } = useI18n();
  // Items depend on own positions and corrections alone: opacity, theme or favourite changes keep them.
  const { customs, fixes } = settings;
  const items = useMemo(() => buildItems(base, { customs, fixes }, lang), [base, customs, fixes, lang]);
  const whole = useCallback(() => {
    if (!base.complete) wholeNow?.();
  }, [base, wholeNow]);
  return (
    <WholeItemsContext.Provider value={whole}>
      <ItemsContext.Provider value={items}>{children}</ItemsContext.Provider>
    </WholeItemsContext.Provider>
  );
}

/**
 * Makes the items whole now when the start has not finished them yet: called where every item is
 * needed (a search, the settings sheet) before that need shows.
 */
export function useWholeItemsNow(): () => void {
  return useContext(WholeItemsContext);
}

export function useItems(): ItemCollection {
  const items = useContext(ItemsContext);
  if (items === null) throw new Error(OUTSIDE_ITEMS_PROVIDER);
  return items;
}
