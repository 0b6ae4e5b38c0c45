import { positionKey, type Point } from '../gamedata/text';

// One separator only: a comma, a semicolon or a plain space (a tab alone does not separate).
const COORDS_PATTERN = /^\s*\[?\s*(-?\d+)\s*[,; ]\s*(-?\d+)\s*\]?\s*$/;

/**
 * Reads a text such as "4,-18", "[4; -18]" or "4 -18" as a coordinate pair; null for
 * anything else. Numbers too long to be exact map coordinates are not a pair either.
 */
export function parseCoords(text: string): Point | null {
  const match = COORDS_PATTERN.exec(text);
  if (match === null) return null;
  const x = readInteger(match[1]);
  const y = readInteger(match[2]);
  if (x === null || y === null) return null;
  return { x, y };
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
