/**
 * Values made from their position when first asked for, and given again while anything still
 * holds them: a view that keys its parts by object sees the same object for as long as it shows
 * it, while what nobody shows any more is left to the collector instead of kept for every position.
 */
export function madeOnDemand<T extends object>(make: (position: number) => T): (position: number) => T {
  const made = new Map<number, WeakRef<T>>();
  const forget = new FinalizationRegistry<number>((position) => {
    if (made.get(position)?.deref() === undefined) made.delete(position);
  });
  return (position) => {
    const known = made.get(position)?.deref();
    if (known !== undefined) return known;
    const value = make(position);
    made.set(position, new WeakRef(value));
    forget.register(value, position);
    return value;
  };
}

function positionOf(key: string | symbol, length: number): number {
  if (typeof key !== 'string') return -1;
  const position = Number(key);
  return Number.isInteger(position) && position >= 0 && position < length && String(position) === key ? position : -1;
}

const refuseChange = () => false;

/**
 * A read-only array whose elements are made when read, so that a list of thousands costs nothing
 * until someone walks it. Array methods, iteration and spreading work as on any array.
 */
export function lazyList<T>(length: number, at: (position: number) => T): readonly T[] {
  const target: T[] = [];
  target.length = length;
  return new Proxy(target, {
    get(list, key, receiver) {
      const position = positionOf(key, length);
      return position < 0 ? Reflect.get(list, key, receiver) : at(position);
    },
    has(list, key) {
      return positionOf(key, length) >= 0 || Reflect.has(list, key);
    },
    getOwnPropertyDescriptor(list, key) {
      const position = positionOf(key, length);
      if (position < 0) return Reflect.getOwnPropertyDescriptor(list, key);
      return { value: at(position), writable: false, enumerable: true, configurable: true };
    },
    ownKeys(list) {
      return [...Array.from({ length }, (_, position) => String(position)), ...Reflect.ownKeys(list)];
    },
    set: refuseChange,
    defineProperty: refuseChange,
    deleteProperty: refuseChange,
  });
}
