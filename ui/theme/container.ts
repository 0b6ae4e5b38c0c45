import { findTheme, THEMES, type ColorTheme } from './themes';
import { kitThemes as pageKitThemes, type KitTheme } from './kitTheme';

/** What the theme container draws on the overlay element. */
export interface ThemeFrame {
  themeId: string;
  header: string;
  /** Inline style as the DOM names it: the theme's custom properties and `color-scheme`. */
  style: Record<string, string>;
}

/** Resolves a stored theme id and header style into the overlay element's attributes. */
export function themeFrame(
  storedTheme: string,
  header: string,
  themes: readonly ColorTheme[] = THEMES,
  kitThemes: ReadonlyMap<string, KitTheme> = pageKitThemes(),
): ThemeFrame {
  const theme = findTheme(storedTheme, themes);
  const kit = kitThemes.get(`pnj-${theme.id}`) ?? kitThemes.get('pnj-standard');
  if (!kit) throw new Error('missing default theme');
  const style = { ...kit.tokens, '--banner': theme.colors.banner, 'color-scheme': kit.colorScheme };
  return { themeId: theme.id, header, style };
}
