import { positionKey, type Point } from '../gamedata/text';
import { isBlankAt, trimBlanks } from '../settings/text';

// Two integers around a middle free of digits and minus signs, so every part has one way to
// match and a failed match costs linear time (neighbouring optional blanks would backtrack
// quadratically on a long run of them).
const INTEGER_PAIR = /^(-?\d+)([^\d-]+)(-?\d+)$/;

/**
 * Reads a text such as "4,-18", "[4; -18]" or "4 -18" as a coordinate pair; null for
 * anything else. Numbers too long to be exact map coordinates are not a pair either.
 */
export function parseCoords(text: string): Point | null {
  const match = INTEGER_PAIR.exec(trimBlanks(withoutBrackets(trimBlanks(text))));
  if (match === null || !isSeparation(match[2])) return null;
  const x = readInteger(match[1]);
  const y = readInteger(match[3]);
  if (x === null || y === null) return null;
  return { x, y };
}

/** Each bracket is optional on its own. */
function withoutBrackets(text: string): string {
  const start = text.startsWith('[') ? 1 : 0;
  const end = text.endsWith(']') ? text.length - 1 : text.length;
  return text.slice(start, end);
}

/**
 * Blanks around exactly one comma or semicolon, or blanks holding an ordinary space
 * (a tab alone does not separate).
 */
function isSeparation(between: string): boolean {
  let marks = 0;
  let space = false;
  for (let index = 0; index < between.length; index += 1) {
    const unit = between[index];
    if (unit === ',' || unit === ';') marks += 1;
    else if (unit === ' ') space = true;
    else if (!isBlankAt(between, index)) return false;
  }
  return marks === 1 || (marks === 0 && space);
}

function readInteger(digits: string): number | null {
  const value = Number(digits);
  if (!Number.isSafeInteger(value)) return null;
  // "-0" is the cell 0, written without a sign.
  return value === 0 ? 0 : value;
}

/** "[x,y]", or the empty text when there is no position. */
export function bracketCoords(point: Point | null | undefined): string {
  return point ? `[${positionKey(point)}]` : '';
}
