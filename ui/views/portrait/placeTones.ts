import { DEFAULT_COLOR } from '../../settings/document';

/** The four tones a place icon is painted with. */
export interface PlaceTones {
  light: string;
  base: string;
  shade: string;
  line: string;
}

type Rgb = readonly [number, number, number];

const WHITE: Rgb = [255, 255, 255];
const BLACK: Rgb = [0, 0, 0];
const PALE_LINE: Rgb = [0xd8, 0xd8, 0xd8];
const DARK_LINE: Rgb = [0x12, 0x0a, 0x04];

function parseHex(color: string): Rgb | null {
  const match = /^#([0-9a-f]{6})$/i.exec(color);
  if (!match) return null;
  const n = parseInt(match[1], 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

function toHex(rgb: Rgb): string {
  return `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;
}

/** Moves `share` (0 to 1) of the way from `from` toward `toward`, per channel, rounded. */
function mixToward(from: Rgb, toward: Rgb, share: number): Rgb {
  return from.map((c, i) => Math.round(c + (toward[i] - c) * share)) as unknown as Rgb;
}

function luminance([r, g, b]: Rgb): number {
  return (0.299 * r + 0.587 * g + 0.114 * b) / 255;
}

/** Tones of a "#rrggbb" colour; anything else is drawn in the default amber. */
export function placeTones(color: string): PlaceTones {
  const rgb = parseHex(color) ?? (parseHex(DEFAULT_COLOR) as Rgb);
  const line = luminance(rgb) < 0.2 ? mixToward(rgb, PALE_LINE, 0.7) : mixToward(rgb, DARK_LINE, 0.82);
  return {
    light: toHex(mixToward(rgb, WHITE, 0.55)),
    base: toHex(rgb),
    shade: toHex(mixToward(rgb, BLACK, 0.45)),
    line: toHex(line),
  };
}
