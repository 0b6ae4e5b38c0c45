import { describe, expect, test } from 'vitest';
import { isWellFormed } from './testing/fixtures';
import { cutToUnits, trimBlanks } from './text';

describe('trimBlanks', () => {
  test.each([
    ['  name  ', 'name'],
    ['\n\tname\r\n', 'name'],
    ['\u00a0\u2003name\u3000', 'name'],
    ['\u0085name\u2028', 'name'],
    ['in  side', 'in  side'],
    ['   ', ''],
  ])('%j gives %j', (text, expected) => {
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
