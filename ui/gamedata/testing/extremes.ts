// Values at the edges of what outside or stored input can hand the page's readers, for property tests.
import fc from 'fast-check';

/** What JSON and the browser's storage can give: "-0" parses to -0, 1e309 to Infinity; NaN only from storage. */
export const edgeNumber = fc.constantFrom(
  0,
  -0,
  -1,
  0.5,
  Number.MAX_SAFE_INTEGER,
  -Number.MAX_SAFE_INTEGER,
  2 ** 53,
  -(2 ** 53),
  JSON.parse('1e309') as number,
  -Infinity,
  NaN,
  Number.MIN_VALUE,
  Number.MAX_VALUE,
);

/** Texts holding lone surrogates, pairs, reversed pairs and blanks. */
export const edgeText = fc.oneof(
  fc.string({ unit: 'binary', maxLength: 6 }),
  fc.constantFrom('\ud800', '\udc00', 'a\ud83d', '\ude00b', '\ude00\ud83d', '😀', ' \u0085\u3000 ', '\ufeff', ''),
);

/** Keys that reach inherited members when read carelessly. */
export const edgeKey = fc.constantFrom('__proto__', 'constructor', 'toString', 'hasOwnProperty', 'valueOf');

/** A value `depth` levels deep, arrays and objects in turn. */
export function deeplyNested(depth: number): unknown {
  let value: unknown = 1;
  for (let level = 0; level < depth; level += 1) value = level % 2 === 0 ? [value] : { next: value };
  return value;
}

const deepValue = fc.constant(deeplyNested(10_000));

export const edgeValue: fc.Arbitrary<unknown> = fc.oneof(
  { weight: 3, arbitrary: edgeNumber },
  { weight: 3, arbitrary: edgeText },
  { weight: 1, arbitrary: deepValue },
  { weight: 2, arbitrary: fc.jsonValue({ maxDepth: 2 }) },
  { weight: 1, arbitrary: fc.anything({ maxDepth: 2 }) },
);

/** Own members under the given keys, "__proto__" included: a literal would set the prototype instead. */
export function ownRecord(entries: readonly (readonly [string, unknown])[]): Record<string, unknown> {
  return Object.fromEntries(entries);
}

/**
 * Records shaped like `fields`, each field now and then missing or swapped for an edge value,
 * with a few edge keys among them.
 */
export function nearRecord(fields: Record<string, fc.Arbitrary<unknown>>): fc.Arbitrary<Record<string, unknown>> {
  const entries = Object.entries(fields).map(([key, value]) =>
    fc.option(
      fc.oneof({ weight: 5, arbitrary: value }, { weight: 1, arbitrary: edgeValue }).map((chosen) => [key, chosen] as const),
      { freq: 12, nil: null },
    ),
  );
  return fc
    .tuple(fc.tuple(...entries), fc.array(fc.tuple(edgeKey, edgeValue), { maxLength: 2 }))
    .map(([present, extra]) => ownRecord([...extra, ...present.filter((entry) => entry !== null)]));
}
