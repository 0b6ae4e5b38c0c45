import { createContext, useContext, useEffect, useMemo, type ReactNode } from 'react';
import { I18nProvider } from 'react-aria-components';
import { TOOLKIT_LOCALES, type Language } from './language';
import { messagesFor, type Messages } from './messages';

export interface LanguageContextValue {
  /** The effective interface language. */
  readonly lang: Language;
  /** Every visible text in that language. */
  readonly t: Messages;
}

const LanguageContext = createContext<LanguageContextValue | null>(null);

export const OUTSIDE_LANGUAGE_PROVIDER = 'useI18n outside LanguageProvider';

/** Gives the language and its texts to everything inside; the page and the kit follow it. */
export function LanguageProvider({ lang, children }: { lang: Language; children: ReactNode }) {
  const value = useMemo(() => ({ lang, t: messagesFor(lang) }), [lang]);
  useEffect(() => {
    document.documentElement.lang = lang;
  }, [lang]);
  return (
    <LanguageContext.Provider value={value}>
      <I18nProvider locale={TOOLKIT_LOCALES[lang]}>{children}</I18nProvider>
    </LanguageContext.Provider>
  );
}

export function useI18n(): LanguageContextValue {
  const value = useContext(LanguageContext);
  if (value === null) throw new Error(OUTSIDE_LANGUAGE_PROVIDER);
  return value;
}
