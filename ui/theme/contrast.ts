// Colour arithmetic for the theme's derived tokens, on opaque "#rrggbb" colours.

function channels(color: string): [number, number, number] {
  return [1, 3, 5].map((at) => parseInt(color.slice(at, at + 2), 16)) as [number, number, number];
}

function hex(values: readonly number[]): string {
  return `#${values.map((value) => Math.round(value).toString(16).padStart(2, '0')).join('')}`;
}

/** `share` (0 to 1) of `a` mixed into `b`, per channel in sRGB. */
export function mixColors(a: string, b: string, share: number): string {
  const [ca, cb] = [channels(a), channels(b)];
  return hex(ca.map((value, i) => value * share + cb[i] * (1 - share)));
}

function luminance(color: string): number {
  const [r, g, b] = channels(color).map((value) => {
    const c = value / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** The WCAG contrast ratio of two colours, from 1 to 21. */
export function contrastRatio(a: string, b: string): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

/** The colour mixed toward white, in steps of 1 %, just enough to reach `minimum` on every background. */
export function readableOn(color: string, backgrounds: readonly string[], minimum: number): string {
  for (let percent = 0; percent < 100; percent += 1) {
    const candidate = mixColors('#ffffff', color, percent / 100);
    if (backgrounds.every((background) => contrastRatio(candidate, background) >= minimum)) return candidate;
  }
  return '#ffffff';
}
