import { describe, expect, test } from 'vitest';
import { replaceLoneSurrogates, wellFormedArgs, wellFormedText } from './wellFormed';

const TEXTS: [string, string, string][] = [
  ['a lone high half', 'a\ud800b', 'a\ufffdb'],
  ['a lone low half', 'a\udc00b', 'a\ufffdb'],
  ['a high half at the end', 'ab\ud83d', 'ab\ufffd'],
  ['a low half at the start', '\ude00ab', '\ufffdab'],
  ['a pair in reverse order', '\ude00\ud83d', '\ufffd\ufffd'],
  ['two high halves before a low one', '\ud800\ud83d\ude00', '\ufffd😀'],
  ['a valid pair', 'Éléonore 😀', 'Éléonore 😀'],
  ['plain text', '/travel 4,-18', '/travel 4,-18'],
  ['nothing', '', ''],
];

describe.each([
  ['the engine', wellFormedText],
  ['the fallback loop', replaceLoneSurrogates],
])('mending text with %s', (_engine, mend) => {
  test.each(TEXTS)('%s', (_label, text, expected) => {
    expect(mend(text)).toBe(expected);
  });
});

describe('wellFormedArgs', () => {
  test('mends texts at every depth, in keys too, and keeps everything else', () => {
    const args = {
      catalog: {
        version: 'v1',
        npcs: [{ id: 12, names: { fr: 'Al\ud800ma', en: '' }, positions: [[1, -2], ['x\udc00']] }],
        '\ud800key': [true, null, 0.5],
      },
    };
    expect(wellFormedArgs(args)).toEqual({
      catalog: {
        version: 'v1',
        npcs: [{ id: 12, names: { fr: 'Al\ufffdma', en: '' }, positions: [[1, -2], ['x\ufffd']] }],
        '\ufffdkey': [true, null, 0.5],
      },
    });
  });

  test('keeps the order of keys when one of them is mended', () => {
    const mended = wellFormedArgs({ settings: { a: 1, 'b\udc00': 2, c: 3 } });
    expect(Object.keys(mended.settings as object)).toEqual(['a', 'b\ufffd', 'c']);
  });

  test('leaves the arguments untouched, and the same objects, when every text is well formed', () => {
    const names = { fr: 'Alma 😀', en: 'Alma' };
    const args = { catalog: { npcs: [{ id: 12, names }] } };
    const mended = wellFormedArgs(args);
    expect(mended).toBe(args);
    expect(wellFormedArgs({ text: 'a\ud800', names }).names).toBe(names);
  });

  test('keeps a "__proto__" key as data', () => {
    const record = JSON.parse('{"__proto__": "x\\ud800", "constructor": "y\\udc00"}');
    const mended = wellFormedArgs({ settings: record }).settings as Record<string, unknown>;
    expect(Object.getPrototypeOf(mended)).toBe(Object.prototype);
    expect(Object.entries(mended)).toEqual([
      ['__proto__', 'x\ufffd'],
      ['constructor', 'y\ufffd'],
    ]);
  });

  test('what the bridge writes is JSON that a strict reader accepts', () => {
    const written = JSON.stringify(wellFormedArgs({ text: '\ud800 Alma \udc00' }));
    expect(written).not.toMatch(/\\ud[89a-f]/i);
    expect(JSON.parse(written)).toEqual({ text: '\ufffd Alma \ufffd' });
  });
});
