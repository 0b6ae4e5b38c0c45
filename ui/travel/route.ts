import { positionKey, samePosition, type Point } from '../gamedata/text';

export function travelCommand(destination: Point): string {
  return `/travel ${positionKey(destination)}`;
}

export function zaapCommand(zaap: Point): string {
  return `/zaap ${positionKey(zaap)}`;
}

/**
 * The chat line that reaches the destination: the zaap command repeated `repeat` times (so the
 * zaap's map has loaded before travelling on), then the travel command. Without a zaap, or
 * when the zaap is not wanted, the travel command alone; at the zaap's own cell, one zaap
 * command and nothing else.
 */
export function routeText(
  destination: Point,
  zaap: Point | null,
  useZaap: boolean,
  repeat: number,
): string {
  if (zaap === null || !useZaap) return travelCommand(destination);
  const toZaap = zaapCommand(zaap);
  if (samePosition(zaap, destination)) return toZaap;
  const zaapCommands = Array<string>(Math.max(1, repeat)).fill(toZaap);
  return [...zaapCommands, travelCommand(destination)].join(';');
}

// Control characters (C0 and C1) and the bidirectional embeddings, overrides and isolates:
// pasted into the chat they would break the line or reorder what the player sees.
const UNSAFE_IN_CHAT = /[\p{Cc}\u202A-\u202E\u2066-\u2069]/gu;

export function cleanName(name: string): string {
  return name.replace(UNSAFE_IN_CHAT, '');
}
