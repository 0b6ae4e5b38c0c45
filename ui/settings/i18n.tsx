import { createContext, createEffect, createMemo, useContext, type Accessor, type JSX } from 'solid-js';
import type { Language } from './language';
import { messagesFor, type Messages } from './messages';

export interface LanguageContextValue {
  /** The effective interface language. */
  readonly lang: Accessor<Language>;
  /** Every visible text in that language. */
  readonly t: Accessor<Messages>;
}

const LanguageContext = createContext<LanguageContextValue>();

export const OUTSIDE_LANGUAGE_PROVIDER = 'useI18n outside LanguageProvider';

/** Gives the language and its texts to everything inside; the document's own language follows it. */
export function LanguageProvider(props: { lang: Language; children: JSX.Element }) {
  // A memo, so a change of the document that keeps the language wakes nothing that reads it.
  const lang = createMemo(() => props.lang);
  const t = createMemo(() => messagesFor(lang()));
  createEffect(() => {
    document.documentElement.lang = lang();
  });
  return <LanguageContext.Provider value={{ lang, t }}>{props.children}</LanguageContext.Provider>;
}

export function useI18n(): LanguageContextValue {
  const value = useContext(LanguageContext);
  if (value === undefined) throw new Error(OUTSIDE_LANGUAGE_PROVIDER);
  return value;
}
