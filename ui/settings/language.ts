/** The interface languages, in the order the language selector lists them. */
export const LANGUAGES = ['fr', 'en', 'de', 'es'] as const;

export type Language = (typeof LANGUAGES)[number];

/** The language used when the system names none of ours. */
export const FALLBACK_LANGUAGE: Language = 'en';

/** Each language's own name, as the selector shows it whatever the interface language. */
export const LANGUAGE_NAMES: Readonly<Record<Language, string>> = {
  fr: 'Français',
  en: 'English',
  de: 'Deutsch',
  es: 'Español',
};

/** The component kit's locale for each language, so its built-in texts match ours. */
export const TOOLKIT_LOCALES: Readonly<Record<Language, string>> = {
  fr: 'fr-FR',
  en: 'en',
  de: 'de-DE',
  es: 'es-ES',
};

export function isLanguage(value: unknown): value is Language {
  return typeof value === 'string' && (LANGUAGES as readonly string[]).includes(value);
}

/** The interface language for a system locale name such as "fr-CA"; English when none of ours. */
export function systemLanguageFrom(locale: string | null | undefined): Language {
  if (typeof locale !== 'string') return FALLBACK_LANGUAGE;
  const primary = locale.split('-', 1)[0].toLowerCase();
  return isLanguage(primary) ? primary : FALLBACK_LANGUAGE;
}

/** The stored choice when there is one, else the system's language. */
export function effectiveLanguage(settings: { readonly language: Language | null }, systemLanguage: Language): Language {
  return settings.language ?? systemLanguage;
}
