import { createContext, useContext } from 'react';
import type { ListItem } from './model';

/** The tile elements shown now, by item id: the copy flash and the launcher's keys and drag find their tiles here. */
export type TileRegistry = Map<ListItem['id'], HTMLElement>;

export const TileRegistryContext = createContext<TileRegistry | null>(null);

export function useTileRegistry(): TileRegistry {
  const registry = useContext(TileRegistryContext);
  if (!registry) throw new Error('useTileRegistry outside the overlay');
  return registry;
}
