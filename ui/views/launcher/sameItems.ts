/** Whether two values hold the same plain data: primitives, arrays and plain objects, compared member by member. */
export function sameData(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const aKeys = Object.keys(a);
  if (aKeys.length !== Object.keys(b).length) return false;
  return aKeys.every((key) => Object.hasOwn(b, key) && sameData((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]));
}

/**
 * `next`, with each item replaced by the item of `previous` with the same id when both hold the same
 * data. Tiles are made per item object: a newer index (the whole one after the start's first, a
 * refresh) then keeps the tiles whose items did not change, rather than making them again under a
 * pointer that may be pressing one.
 */
export function keepSameItems<T extends { readonly id: unknown }>(previous: readonly T[], next: readonly T[]): T[] {
  if (previous.length === 0) return [...next];
  const before = new Map(previous.map((item) => [item.id, item]));
  return next.map((item) => {
    const kept = before.get(item.id);
    return kept !== undefined && sameData(kept, item) ? kept : item;
  });
}
