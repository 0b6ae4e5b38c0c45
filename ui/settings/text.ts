const LEADING_BLANKS = /^\p{White_Space}+/u;
const TRAILING_BLANKS = /\p{White_Space}+$/u;

/** Removes white space and line breaks, as Unicode defines them, at both ends. */
export function trimBlanks(text: string): string {
  return text.replace(LEADING_BLANKS, '').replace(TRAILING_BLANKS, '');
}

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

/**
 * The first `max` UTF-16 units of the text, one fewer when the cut would fall inside a
 * surrogate pair: half a character is unreadable to strict JSON readers on the native side.
 */
export function cutToUnits(text: string, max: number): string {
  if (text.length <= max) return text;
  const splitsPair = max > 0 && isHighSurrogate(text.charCodeAt(max - 1)) && isLowSurrogate(text.charCodeAt(max));
  return text.slice(0, splitsPair ? max - 1 : max);
}
