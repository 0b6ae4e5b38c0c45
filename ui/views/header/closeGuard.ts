import { createContext, useContext } from 'solid-js';

/** Work that must finish before the window closes (the main view's pending settings save). */
export const CloseGuardContext = createContext<(() => Promise<void>) | null>(null);

/** The guard to await before closing; none on the loading screen, where nothing is pending. */
export function useCloseGuard(): (() => Promise<void>) | null {
  return useContext(CloseGuardContext);
}
