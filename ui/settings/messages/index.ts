import type { Language } from '../language';
import { de } from './de';
import { en } from './en';
import { es } from './es';
import { compileMessages } from './format';
import { fr } from './fr';
import type { MessageTable, Messages } from './types';

export type * from './types';
export { fillTemplate, placeholdersOf, pluralForm } from './format';
export { GROUP_KEYS, MESSAGE_PARAMETERS, PLAIN_KEYS, CHOOSING_KEYS } from './keys';

/** The catalogs as written, by language. */
export const MESSAGE_TABLES: Readonly<Record<Language, MessageTable>> = { fr, en, de, es };

const compiled: Readonly<Record<Language, Messages>> = {
  fr: compileMessages('fr', fr),
  en: compileMessages('en', en),
  de: compileMessages('de', de),
  es: compileMessages('es', es),
};

/** Every visible text of the interface in one language. */
export function messagesFor(language: Language): Messages {
  return compiled[language];
}
