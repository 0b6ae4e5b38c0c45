import { shellBridge, type ShellGlobals } from './bridge';

/**
 * The game-data API base URL (ending in "/"): the one the overlay's shell runs with, which a
 * development build may take from its environment, else the one the page was built with.
 */
export function apiBaseUrlOf(scope: ShellGlobals, built: string): string {
  const given = shellBridge(scope)?.endpoints?.apiBaseUrl;
  return typeof given === 'string' && given !== '' ? given : built;
}

export const apiBaseUrl: string = apiBaseUrlOf(globalThis as ShellGlobals, __API_BASE_URL__);
