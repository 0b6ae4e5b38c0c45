import { readFileSync } from 'node:fs';
import { describe, expect, test } from 'vitest';
import { contrastRatio, mixColors } from './contrast';
import { buildKitTheme } from './kitTheme';
import { THEMES, type ColorTheme } from './themes';

// The tile name's colours as the stylesheet paints them, resolved for each theme, so a change of
// any mix in the stylesheet is checked against the contrast text needs.

// Read as a file: the test runner hands stylesheets to imports as empty text.
const stylesheet = readFileSync(new URL('./overlay.css', import.meta.url), 'utf8');

/** Small text needs 4.5:1 (WCAG AA). */
const TEXT_CONTRAST = 4.5;

/** Red, green and blue from 0 to 255, alpha from 0 to 1. */
type Rgba = [number, number, number, number];

/** The declarations of the first rule written for exactly `selector` in `css`. */
function declarations(selector: string, css = stylesheet): Record<string, string> {
  const escaped = selector.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const body = new RegExp(`(?:^|\\n)\\s*${escaped} \\{([^}]*)\\}`).exec(css)?.[1];
  if (body === undefined) throw new Error(`no rule for ${selector}`);
  return Object.fromEntries(
    body
      .split(';')
      .map((line) => line.trim())
      .filter(Boolean)
      .map((line) => [line.slice(0, line.indexOf(':')).trim(), line.slice(line.indexOf(':') + 1).trim()]),
  );
}

function customProperties(selector: string): Record<string, string> {
  return Object.fromEntries(Object.entries(declarations(selector)).filter(([name]) => name.startsWith('--')));
}

/** Splits at the commas that are not inside parentheses. */
function topLevelArguments(text: string): string[] {
  const parts = [''];
  let depth = 0;
  for (const char of text) {
    if (char === ',' && depth === 0) parts.push('');
    else {
      depth += char === '(' ? 1 : char === ')' ? -1 : 0;
      parts[parts.length - 1] += char;
    }
  }
  return parts.map((part) => part.trim());
}

/** A colour written as the stylesheet writes them: hex, transparent, var() and sRGB color-mix(). */
function resolveColor(value: string, vars: Record<string, string>): Rgba {
  const text = value.trim();
  const variable = /^var\((--[\w-]+)\)$/.exec(text);
  if (variable) {
    const named = vars[variable[1]];
    if (named === undefined) throw new Error(`${variable[1]} is not set`);
    return resolveColor(named, vars);
  }
  if (text === 'transparent') return [0, 0, 0, 0];
  const hex = /^#([0-9a-f]{6})([0-9a-f]{2})?$/i.exec(text);
  if (hex) {
    const [r, g, b] = [0, 2, 4].map((at) => parseInt(hex[1].slice(at, at + 2), 16));
    return [r, g, b, hex[2] ? parseInt(hex[2], 16) / 255 : 1];
  }
  const mix = /^color-mix\(in srgb,(.*)\)$/.exec(text);
  if (mix) {
    const [first, second] = topLevelArguments(mix[1]);
    const share = /^(.*)\s(\d+(?:\.\d+)?)%$/.exec(first);
    if (!share) throw new Error(`no share in ${text}`);
    const p = Number(share[2]) / 100;
    const a = resolveColor(share[1], vars);
    const b = resolveColor(second, vars);
    // Mixed premultiplied by alpha, as browsers do.
    const alpha = a[3] * p + b[3] * (1 - p);
    const channel = (i: number) => (alpha === 0 ? 0 : (a[i] * a[3] * p + b[i] * b[3] * (1 - p)) / alpha);
    return [channel(0), channel(1), channel(2), alpha];
  }
  throw new Error(`unreadable colour ${text}`);
}

/** `top` laid over the opaque `below`, as an opaque "#rrggbb". */
function over(top: Rgba, below: string): string {
  const opaque = `#${top.slice(0, 3).map((c) => Math.round(c).toString(16).padStart(2, '0')).join('')}`;
  return mixColors(opaque, below, top[3]);
}

/** What the name's text and the background right behind it are, both opaque. */
interface NameLook {
  text: string;
  background: string;
}

type Header = 'banner' | 'block';

/** The custom properties a tile sees, from the theme's tokens down to the tile's own. */
function tileVariables(theme: ColorTheme, header: Header, selected: boolean): Record<string, string> {
  return {
    ...buildKitTheme(theme).tokens,
    '--banner': theme.colors.banner,
    ...customProperties('.overlay'),
    ...(header === 'block' ? customProperties(".overlay[data-header='block']") : {}),
    ...customProperties('.ptile'),
    ...(selected ? customProperties('.ptile.is-selected') : {}),
  };
}

function nameLook(theme: ColorTheme, header: Header, selected: boolean, flash: boolean): NameLook {
  const vars = tileVariables(theme, header, selected);
  const tile = resolveColor(declarations('.ptile').background, vars);
  if (tile[3] !== 1) throw new Error('a tile is expected to be opaque');
  const tileColor = over(tile, '#000000');
  const name = {
    ...declarations('.ptile__name'),
    ...(selected ? declarations('.ptile.is-selected .ptile__name') : {}),
    ...(flash ? declarations('35%', stylesheet.slice(stylesheet.indexOf('@keyframes tile-flash'))) : {}),
  };
  const background = over(resolveColor(name.background, vars), tileColor);
  return { text: over(resolveColor(name.color, vars), background), background };
}

/**
 * The lowest contrast between two looks the name eases between. Text and background are taken at
 * every tenth of the way each, apart, since a check may sample the name at any moment of the change.
 */
function lowestContrastBetween(from: NameLook, to: NameLook): number {
  let lowest = Infinity;
  for (let t = 0; t <= 10; t += 1) {
    for (let b = 0; b <= 10; b += 1) {
      const ratio = contrastRatio(mixColors(to.text, from.text, t / 10), mixColors(to.background, from.background, b / 10));
      lowest = Math.min(lowest, ratio);
    }
  }
  return lowest;
}

describe('tile name contrast', () => {
  const cases = THEMES.flatMap((theme) => (['banner', 'block'] as const).map((header) => [theme.id, header, theme] as const));

  test.each(cases)(
    'in %s with the %s header the name reads at 4.5:1 or more, selected or not, flashing or not, and while easing between them',
    (_id, header, theme) => {
      const plain = nameLook(theme, header, false, false);
      const selected = nameLook(theme, header, true, false);
      const changes = {
        'selection': lowestContrastBetween(plain, selected),
        'flash of a tile': lowestContrastBetween(plain, nameLook(theme, header, false, true)),
        'flash of the selected tile': lowestContrastBetween(selected, nameLook(theme, header, true, true)),
      };
      for (const [change, ratio] of Object.entries(changes)) {
        expect(ratio, change).toBeGreaterThanOrEqual(TEXT_CONTRAST);
      }
    },
  );

  test('the stylesheet reader resolves mixes with transparency as a browser composes them', () => {
    const vars = { '--a': '#ff0000', '--b': '#0000ff' };
    expect(resolveColor('color-mix(in srgb, var(--a) 25%, var(--b))', vars)).toEqual([63.75, 0, 191.25, 1]);
    expect(over(resolveColor('color-mix(in srgb, var(--a) 50%, transparent)', vars), '#000000')).toBe('#800000');
    expect(() => resolveColor('var(--missing)', vars)).toThrow('--missing is not set');
  });
});
