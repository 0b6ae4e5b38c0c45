import { describe, expect, test } from 'vitest';
import { effectiveLanguage, systemLanguageFrom } from './language';

describe('systemLanguageFrom', () => {
  test.each([
    ['fr-FR', 'fr'],
    ['fr-CA', 'fr'],
    ['de', 'de'],
    ['ES-mx', 'es'],
    ['en-GB', 'en'],
    ['pt-BR', 'en'],
    ['it-IT', 'en'],
    ['', 'en'],
    [null, 'en'],
    [undefined, 'en'],
  ])('%j gives %j', (locale, expected) => {
    expect(systemLanguageFrom(locale)).toBe(expected);
  });
});

describe('effectiveLanguage', () => {
  test.each([
    [null, 'fr', 'fr'],
    ['de', 'fr', 'de'],
    ['en', 'es', 'en'],
  ] as const)('stored %j on a %j system gives %j', (language, system, expected) => {
    expect(effectiveLanguage({ language }, system)).toBe(expected);
  });
});
