import { createContext, useContext } from 'react';
import type { ListItem } from './model';

/** The tile elements shown now, by item id, for the copy flash. */
export type TileRegistry = Map<ListItem['id'], HTMLElement>;

export const TileRegistryContext = createContext<TileRegistry | null>(null);

export function useTileRegistry(): TileRegistry {
  const registry = useContext(TileRegistryContext);
  if (!registry) throw new Error('useUi outside the overlay');
  return registry;
}
