/**
 * Lone UTF-16 surrogates made into U+FFFD before anything crosses to the native host: its strict
 * JSON reader refuses an escaped lone surrogate, so a name holding one could be neither stored
 * nor copied. Values without any come back as they are, without a copy.
 */

// Typed here: the project's library level predates them, and older engines lack them.
interface WellFormedMethods {
  isWellFormed(): boolean;
  toWellFormed(): string;
}

const stringMethods = String.prototype as Partial<WellFormedMethods>;
const engineMendsText = typeof stringMethods.isWellFormed === 'function' && typeof stringMethods.toWellFormed === 'function';

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

/** The engine's toWellFormed for engines without it: one pass, and no copy when nothing is lone. */
export function replaceLoneSurrogates(text: string): string {
  let mended = '';
  let copiedUpTo = 0;
  for (let index = 0; index < text.length; index += 1) {
    const unit = text.charCodeAt(index);
    if (!isHighSurrogate(unit) && !isLowSurrogate(unit)) continue;
    if (isHighSurrogate(unit) && isLowSurrogate(text.charCodeAt(index + 1))) {
      index += 1;
      continue;
    }
    mended += `${text.slice(copiedUpTo, index)}\ufffd`;
    copiedUpTo = index + 1;
  }
  return copiedUpTo === 0 ? text : mended + text.slice(copiedUpTo);
}

export function wellFormedText(text: string): string {
  if (!engineMendsText) return replaceLoneSurrogates(text);
  const methods = text as unknown as WellFormedMethods;
  return methods.isWellFormed() ? text : methods.toWellFormed();
}

/** Only the page's plain data is walked; anything else goes to the bridge as it is. */
function isPlainRecord(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null) return false;
  const prototype = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
}

function wellFormedList(list: readonly unknown[]): readonly unknown[] {
  let copy: unknown[] | null = null;
  list.forEach((item, index) => {
    const mended = wellFormedValue(item);
    if (mended === item) return;
    copy ??= [...list];
    copy[index] = mended;
  });
  return copy ?? list;
}

function wellFormedRecord(record: Record<string, unknown>): Record<string, unknown> {
  const keys = Object.keys(record);
  let entries: [string, unknown][] | null = null;
  keys.forEach((key, index) => {
    const value = record[key];
    const mendedKey = wellFormedText(key);
    const mendedValue = wellFormedValue(value);
    if (entries === null && mendedKey === key && mendedValue === value) return;
    entries ??= keys.slice(0, index).map((earlier) => [earlier, record[earlier]]);
    entries.push([mendedKey, mendedValue]);
  });
  // fromEntries defines own members, so a key such as "__proto__" stays data.
  return entries === null ? record : Object.fromEntries(entries);
}

function wellFormedValue(value: unknown): unknown {
  if (typeof value === 'string') return wellFormedText(value);
  if (Array.isArray(value)) return wellFormedList(value);
  if (isPlainRecord(value)) return wellFormedRecord(value);
  return value;
}

/** Command arguments with every text in them, keys included, well formed. */
export function wellFormedArgs(args: Record<string, unknown>): Record<string, unknown> {
  return wellFormedRecord(args);
}
