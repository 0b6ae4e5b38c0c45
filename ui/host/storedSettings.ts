import type { StoredSettings } from './types';

/** Nothing stored and nothing set aside. */
export function nothingStored(): StoredSettings {
  return { document: null, damaged: [], firstFrame: null };
}

/**
 * The settings as the native side answers them, `{settings, damaged, first_frame}`. An answer of any other
 * shape counts as nothing stored; an envelope whose list is not a list of paths keeps its
 * document, since that document is the user's.
 */
export function storedSettingsOf(answer: unknown): StoredSettings {
  if (typeof answer !== 'object' || answer === null || Array.isArray(answer) || !Object.hasOwn(answer, 'settings')) {
    return nothingStored();
  }
  const { settings, damaged, first_frame: firstFrame } = answer as { settings: unknown; damaged?: unknown; first_frame?: unknown };
  const paths = Array.isArray(damaged) ? damaged.filter((path): path is string => typeof path === 'string' && path !== '') : [];
  return { document: settings ?? null, damaged: paths, firstFrame: firstFrame ?? null };
}
