import { describe, expect, test } from 'vitest';
import type { LocalizedNames } from './catalog';
import { compareFrench, fold, foldJoined, localName, mapDistance, positionKey, samePosition } from './text';

describe('fold', () => {
  test.each([
    ['accents, apostrophe, hyphen and a run of spaces', "  Île d'Otomaï-la   Vieille  ", 'ile d otomai la vieille'],
    ['right single quotation mark, underscore and full stop', 'L’Atelier_des.Maîtres', 'l atelier des maitres'],
    ['no-break and other Unicode spaces', 'Port\u00a0de\u2003\u2003Madrestam', 'port de madrestam'],
    ['tabs and line breaks', 'a\t\tb\nc', 'a b c'],
    ['ligatures spelt out, capital or small', 'Œuvre Æther Straße ẞ', 'oeuvre aether strasse ss'],
    ['a ligature inside a word', 'Öde Sanscœur', 'ode sanscoeur'],
    ['letters that do not decompose and are no ligature stay', 'Łódź Ørn', 'łodz ørn'],
    ['capital letters with several marks', 'ÉÇÀÛ', 'ecau'],
    ['nothing but joiners', " -'_. ", ''],
    ['numbers and signs are kept', 'Zaap 5,-18', 'zaap 5, 18'],
  ])('%s', (_, input, folded) => {
    expect(fold(input)).toBe(folded);
  });

  test('is idempotent on its own output', () => {
    const once = fold("  Île d'Otomaï-la   Vieille  ");
    expect(fold(once)).toBe(once);
  });
});

describe('foldJoined', () => {
  // Folding text by text must give what folding the whole line gives.
  test.each([
    ['blank and joiner-only texts leave no extra space', ['', 'Astrub', ' ', "-'", 'Cité']],
    ['the same name in several languages', ['Élodie', 'Elodie', 'Élodie', 'Élodie', '']],
    ['spaces and joiners at the edges of texts', [" L'Ancien ", '-Brâkmar-', ' Port ']],
    ['a final sigma before the next text', ['ΟΔΟΣ', 'Bonta']],
    ['numbers', ['1234', 'Zaap 5,-18']],
  ])('%s', (_, texts) => {
    expect(foldJoined(texts)).toBe(fold(texts.join(' ')));
  });
});

describe('localName', () => {
  const blank: LocalizedNames = { fr: '', en: '', de: '', es: '', pt: '' };
  test.each<[string, Partial<LocalizedNames>, 'fr' | 'en' | 'de' | 'es', string]>([
    ['the language itself', { fr: 'Forgeron', en: 'Smith' }, 'fr', 'Forgeron'],
    ['English when the language is empty', { en: 'Smith', de: 'Schmied' }, 'fr', 'Smith'],
    ['French when English is empty too', { fr: 'Forgeron', de: 'Schmied' }, 'es', 'Forgeron'],
    ['German before Spanish', { de: 'Schmied', es: 'Herrero' }, 'fr', 'Schmied'],
    ['Portuguese as the last resort', { pt: 'Ferreiro' }, 'fr', 'Ferreiro'],
    ['the empty text when all are empty', {}, 'de', ''],
  ])('gives %s', (_, filled, language, expected) => {
    expect(localName({ ...blank, ...filled }, language)).toBe(expected);
  });

  test('gives the empty text for missing names', () => {
    expect(localName(undefined, 'fr')).toBe('');
  });
});

describe('coordinates', () => {
  test.each([
    [{ x: 4, y: -18 }, '4,-18'],
    [{ x: 0, y: 0 }, '0,0'],
    [{ x: -120, y: 7 }, '-120,7'],
  ])('positionKey of %o is %s', (point, key) => {
    expect(positionKey(point)).toBe(key);
  });

  test.each([
    ['equal x and y', { x: 1, y: 2 }, { x: 1, y: 2 }, true],
    ['equal x and y on different world maps', { x: 1, y: 2, worldMap: 1 }, { x: 1, y: 2, worldMap: 2 }, true],
    ['x and y swapped', { x: 1, y: 2 }, { x: 2, y: 1 }, false],
    ['a missing side', { x: 1, y: 2 }, null, false],
    ['both missing', undefined, null, false],
  ])('samePosition with %s is %s', (_, a, b, same) => {
    expect(samePosition(a, b)).toBe(same);
  });

  test.each([
    [{ x: 0, y: 0 }, { x: 3, y: -4 }, 7],
    [{ x: -2, y: -2 }, { x: 2, y: 2 }, 8],
    [{ x: 5, y: 5 }, { x: 5, y: 5 }, 0],
  ])('mapDistance from %o to %o is %i', (a, b, distance) => {
    expect(mapDistance(a, b)).toBe(distance);
    expect(mapDistance(b, a)).toBe(distance);
  });
});

describe('compareFrench', () => {
  test('sorts accented letters with their base letter, not after z', () => {
    expect(['Zoth', 'Écaflip', 'Amakna', 'eau'].sort(compareFrench)).toEqual(['Amakna', 'eau', 'Écaflip', 'Zoth']);
  });
});
