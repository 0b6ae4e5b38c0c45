import type { Language } from '../settings/language';

const collators = new Map<Language, Intl.Collator>();

/** One collator per interface language for the page's lifetime: creating one is costly. */
export function collatorFor(lang: Language): Intl.Collator {
  let collator = collators.get(lang);
  if (collator === undefined) {
    collator = new Intl.Collator(lang);
    collators.set(lang, collator);
  }
  return collator;
}
