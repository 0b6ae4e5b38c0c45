const WHITE_SPACE = /\p{White_Space}/u;

/** Whether the UTF-16 unit at `index` is white space or a line break as Unicode defines them (all lie in the BMP). */
export function isBlankAt(text: string, index: number): boolean {
  return WHITE_SPACE.test(text[index]);
}

/**
 * Removes white space and line breaks, as Unicode defines them, at both ends. Scans inwards from
 * each end: a pattern anchored at the end retries every inner run of blanks, quadratic in its length.
 */
export function trimBlanks(text: string): string {
  let start = 0;
  let end = text.length;
  while (start < end && isBlankAt(text, start)) start += 1;
  while (end > start && isBlankAt(text, end - 1)) end -= 1;
  return text.slice(start, end);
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
