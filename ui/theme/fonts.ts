/** The font families the overlay is drawn in: body text, headings and code (coordinates, hints). */
export interface FontStacks {
  '--font-body': string;
  '--font-heading': string;
  '--font-code': string;
}

/** Each stack's families, most wanted first; the last is a generic family every engine resolves. */
const FAMILIES: Readonly<Record<keyof FontStacks, readonly string[]>> = {
  '--font-body': ['Segoe UI Variable Text', 'Segoe UI', 'system-ui', 'sans-serif'],
  '--font-heading': ['Segoe UI Variable Display', 'Segoe UI', 'system-ui', 'sans-serif'],
  '--font-code': ['ui-monospace', 'Cascadia Mono', 'Consolas', 'DejaVu Sans Mono', 'monospace'],
};

/**
 * Keywords that always name a font, so they are never left out. `system-ui` is not one of them: an
 * engine may leave it unresolved (WebKitGTK does when the desktop's own font is not installed), and
 * then looks it up in vain for every size and weight drawn, as it does a missing family.
 */
const GENERIC = new Set(['sans-serif', 'serif', 'monospace']);

/** Names that are keywords or single words stand bare, as they are written in a stylesheet. */
function cssFamily(family: string): string {
  return /\s/.test(family) ? `"${family}"` : family;
}

/**
 * The stacks from their first family this system has: the families before it are missing and only
 * ever passed on to it, so what is drawn stays the same. But the web view looks a missing family up
 * again for every size and weight drawn, which made the first frame's style about 30 ms slower.
 * Families are asked in order and no further than each stack's first one present.
 */
export function fontStacks(isInstalled: (family: string) => boolean): FontStacks {
  const stack = (families: readonly string[]) => {
    const first = families.findIndex((family) => GENERIC.has(family) || isInstalled(family));
    return families.slice(first).map(cssFamily).join(', ');
  };
  return {
    '--font-body': stack(FAMILIES['--font-body']),
    '--font-heading': stack(FAMILIES['--font-heading']),
    '--font-code': stack(FAMILIES['--font-code']),
  };
}

/** Measures a text's width in a CSS font shorthand. */
export type MeasureText = (font: string) => number;

const PROBE_SIZE = '72px';

/**
 * Whether `family` is installed: text in it, falling back to the generic serif family, is measured
 * against text in serif alone. A missing family (system-ui included, where the engine leaves it
 * unresolved) falls back and measures the same. None of the stacks' families is a serif font, so
 * one that is installed measures otherwise. One measure per family: each costs a font lookup.
 */
export function familyInstalled(family: string, measure: MeasureText): boolean {
  return measure(`${PROBE_SIZE} ${cssFamily(family)}, serif`) !== measure(`${PROBE_SIZE} serif`);
}

/** Text with wide and narrow letters, so that two fonts hardly ever measure alike. */
const PROBE_TEXT = 'mmmmmmmmmmlli WQ@#0123 éàü';

function measuringContext(doc: Pick<Document, 'createElement'> | null): CanvasRenderingContext2D | null {
  try {
    return doc?.createElement('canvas').getContext('2d') ?? null;
  } catch {
    return null;
  }
}

/**
 * Asks the page which families it can draw in, through a canvas. Where no canvas can measure
 * (no document, or one without canvases), every family counts as installed: the stacks stay whole.
 */
export function installedFamilyProbe(
  doc: Pick<Document, 'createElement'> | null = globalThis.document ?? null,
): (family: string) => boolean {
  const canvas = measuringContext(doc);
  if (!canvas) return () => true;
  const widths = new Map<string, number>();
  const measure: MeasureText = (font) => {
    let width = widths.get(font);
    if (width === undefined) {
      canvas.font = font;
      width = canvas.measureText(PROBE_TEXT).width;
      widths.set(font, width);
    }
    return width;
  };
  return (family) => familyInstalled(family, measure);
}
