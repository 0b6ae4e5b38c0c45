import { describe, expect, test } from 'vitest';
import { isWellFormed } from './testing/fixtures';
import { cutToUnits, trimBlanks } from './text';

// Every character with the Unicode White_Space property.
const UNICODE_BLANKS =
  '\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a' +
  '\u2028\u2029\u202f\u205f\u3000';

describe('trimBlanks', () => {
  test.each([
    ['ordinary spaces', '  name  ', 'name'],
    ['tabs and line ends', '\n\tname\r\n', 'name'],
    ['no-break and wide spaces', '\u00a0\u2003name\u3000', 'name'],
    ['next-line and line separators', '\u0085name\u2028', 'name'],
    ['every Unicode blank at both ends', `${UNICODE_BLANKS}name${UNICODE_BLANKS}`, 'name'],
    ['inner blanks', `a${UNICODE_BLANKS}b`, `a${UNICODE_BLANKS}b`],
    ['a long inner run of blanks', `a${' '.repeat(80_000)}b `, `a${' '.repeat(80_000)}b`],
    ['blanks only', UNICODE_BLANKS, ''],
    ['nothing', '', ''],
    ['one character', 'x', 'x'],
    ['a byte order mark and a zero-width space, which are no blanks', '\ufeffname\u200b', '\ufeffname\u200b'],
    ['the Mongolian vowel separator, no blank since Unicode 6.3', '\u180ename\u180e', '\u180ename\u180e'],
    ['a lone surrogate between blanks', ' \ud800 ', '\ud800'],
    ['lone surrogates at the ends', '\udc00 x \ud800', '\udc00 x \ud800'],
    ['an emoji between blanks', ' 😀 ', '😀'],
  ])('%s', (_label, text, expected) => {
    expect(trimBlanks(text)).toBe(expected);
  });
});

describe('cutToUnits', () => {
  test.each([
    ['a text within the limit stays whole', 'abc', 5, 'abc'],
    ['a text exactly at the limit stays whole', 'abcde', 5, 'abcde'],
    ['a longer text keeps its first units', 'abcdefg', 5, 'abcde'],
    ['a cut between two whole characters keeps the emoji', 'abc😀d', 5, 'abc😀'],
    ['a cut inside an emoji drops its first half', 'abcd😀', 5, 'abcd'],
    ['a cut inside the first emoji of many', '😀😀😀', 3, '😀'],
    ['a lone low half at the cut is kept as it was', 'abcd\udc00x', 5, 'abcd\udc00'],
  ])('%s', (_label, text, max, expected) => {
    expect(cutToUnits(text, max)).toBe(expected);
  });

  test('never leaves a lone half of a pair, whatever the limit', () => {
    const text = 'é😀a😀😀b';
    for (let max = 0; max <= text.length; max += 1) {
      const cut = cutToUnits(text, max);
      expect(cut.length).toBeLessThanOrEqual(max);
      expect(isWellFormed(cut)).toBe(true);
    }
  });
});
