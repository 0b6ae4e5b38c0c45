import { normalizeHexColor } from '../../settings/document';

/** Hue in degrees [0, 360), saturation and value in [0, 1]. */
export interface Hsv {
  h: number;
  s: number;
  v: number;
}

const clamp = (value: number, low: number, high: number): number => Math.min(high, Math.max(low, value));

export const clampUnit = (value: number): number => clamp(value, 0, 1);

/** Reads a colour code: blanks and one leading "#" removed, case ignored, six or three hex digits. */
export const readColorCode = (text: string): string | null => normalizeHexColor(text);

export function hexToHsv(hex: string): Hsv {
  const code = readColorCode(hex) ?? '#000000';
  const r = parseInt(code.slice(1, 3), 16);
  const g = parseInt(code.slice(3, 5), 16);
  const b = parseInt(code.slice(5, 7), 16);
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const delta = max - min;
  const v = max / 255;
  const s = max === 0 ? 0 : delta / max;
  let h = 0;
  if (delta !== 0) {
    if (max === r) h = ((g - b) / delta) % 6;
    else if (max === g) h = (b - r) / delta + 2;
    else h = (r - g) / delta + 4;
    h *= 60;
    if (h < 0) h += 360;
  }
  return { h, s, v };
}

const channelHex = (channel: number): string => clamp(Math.round(channel), 0, 255).toString(16).padStart(2, '0');

export function hsvToHex({ h, s, v }: Hsv): string {
  const hue = ((h % 360) + 360) % 360;
  const chroma = v * s;
  const x = chroma * (1 - Math.abs(((hue / 60) % 2) - 1));
  const m = v - chroma;
  const sector = Math.floor(hue / 60);
  const [r, g, b] = [
    [chroma, x, 0],
    [x, chroma, 0],
    [0, chroma, x],
    [0, x, chroma],
    [x, 0, chroma],
    [chroma, 0, x],
  ][sector] ?? [0, 0, 0];
  return `#${channelHex((r + m) * 255)}${channelHex((g + m) * 255)}${channelHex((b + m) * 255)}`;
}

/** The colour a pointer at (offsetX, offsetY) in an area of the given size stands for. */
export function pointToSaturationValue(
  offsetX: number,
  offsetY: number,
  width: number,
  height: number,
): { s: number; v: number } {
  return {
    s: width > 0 ? clampUnit(offsetX / width) : 0,
    v: height > 0 ? clampUnit(1 - offsetY / height) : 0,
  };
}

const AREA_KEYS: Record<string, { axis: 's' | 'v'; sign: 1 | -1 }> = {
  ArrowLeft: { axis: 's', sign: -1 },
  ArrowRight: { axis: 's', sign: 1 },
  ArrowUp: { axis: 'v', sign: 1 },
  ArrowDown: { axis: 'v', sign: -1 },
};

/** The saturation and value after an arrow key on the area, or null for any other key. */
export function stepSaturationValue(
  current: { s: number; v: number },
  key: string,
  shift: boolean,
): { s: number; v: number } | null {
  const move = AREA_KEYS[key];
  if (!move) return null;
  const step = (shift ? 0.1 : 0.02) * move.sign;
  return move.axis === 's'
    ? { s: clampUnit(round6(current.s + step)), v: current.v }
    : { s: current.s, v: clampUnit(round6(current.v + step)) };
}

// Keeps repeated 0.1 steps from drifting (0.1 + 0.2 = 0.30000000000000004).
const round6 = (value: number): number => Math.round(value * 1e6) / 1e6;

/** What the colour code field reports for a typed text, and whether it shows its error. */
export interface CodeFieldReading {
  /** The colour to report now, or null when this text reports nothing yet. */
  report: string | null;
  showsError: boolean;
}

/** A typed change reports only a readable six-digit code; three digits wait for Enter. */
export function readCodeOnChange(text: string): CodeFieldReading {
  const bare = text.trim().replace(/^#/, '').trim();
  const color = readColorCode(text);
  return {
    report: color !== null && bare.length === 6 ? color : null,
    showsError: bare.length >= 6 && color === null,
  };
}

/** Enter reports any readable code, three-digit ones included. */
export function readCodeOnEnter(text: string): string | null {
  return readColorCode(text);
}
