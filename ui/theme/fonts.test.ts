import { describe, expect, test } from 'vitest';
import { familyInstalled, fontStacks, installedFamilyProbe, STACK_FAMILIES, type MeasureText } from './fonts';
import { buildKitThemes } from './kitTheme';
import { THEMES } from './themes';

describe('font stacks', () => {
  test.each([
    [
      'every family installed: the whole stacks, in their order',
      STACK_FAMILIES,
      {
        '--font-body': '"Segoe UI Variable Text", "Segoe UI", system-ui, sans-serif',
        '--font-heading': '"Segoe UI Variable Display", "Segoe UI", system-ui, sans-serif',
        '--font-code': 'ui-monospace, "Cascadia Mono", Consolas, "DejaVu Sans Mono", monospace',
      },
    ],
    [
      'a Linux desktop: what the named families fell back to',
      ['DejaVu Sans Mono'],
      { '--font-body': 'system-ui, sans-serif', '--font-heading': 'system-ui, sans-serif', '--font-code': '"DejaVu Sans Mono", monospace' },
    ],
    [
      'a Linux desktop with Segoe UI installed: from it on, as the stacks name them',
      ['Segoe UI', 'Consolas'],
      {
        '--font-body': '"Segoe UI", system-ui, sans-serif',
        '--font-heading': '"Segoe UI", system-ui, sans-serif',
        '--font-code': 'Consolas, "DejaVu Sans Mono", monospace',
      },
    ],
    [
      'nothing installed: the generic families are never left out',
      [],
      { '--font-body': 'system-ui, sans-serif', '--font-heading': 'system-ui, sans-serif', '--font-code': 'monospace' },
    ],
  ])('%s', (_case, installed, stacks) => {
    expect(fontStacks((family) => installed.includes(family))).toEqual(stacks);
  });

  test('no family is asked after the first one present', () => {
    const asked: string[] = [];
    fontStacks((family) => {
      asked.push(family);
      return family === 'Segoe UI Variable Text' || family === 'Cascadia Mono';
    });
    expect(asked).toEqual(['Segoe UI Variable Text', 'Segoe UI Variable Display', 'Segoe UI', 'ui-monospace', 'Cascadia Mono']);
  });

  test('the kit themes carry the stacks they are built with', () => {
    const stacks = fontStacks(() => false);
    for (const kit of buildKitThemes(THEMES, stacks).values()) expect(kit.tokens).toMatchObject(stacks);
  });
});

describe('installed families', () => {
  // Widths by font: each generic family and each installed family draws in a font of its own width.
  const measureWith =
    (fonts: Record<string, number>): MeasureText =>
    (font) => {
      const families = font.replace(/^\d+px /, '').split(', ');
      const drawnIn = families.find((family) => family.replace(/"/g, '') in fonts)!;
      return fonts[drawnIn.replace(/"/g, '')];
    };
  // DejaVu Sans Mono is the system's monospace font: it measures like the generic monospace family.
  const system = { monospace: 40, serif: 45, 'Segoe UI': 50, 'DejaVu Sans Mono': 40 };

  test.each([
    ['a missing family', 'Consolas', false],
    ['a family with a font of its own', 'Segoe UI', true],
    ['the family that is the generic monospace font itself', 'DejaVu Sans Mono', true],
  ])('%s: %s is installed: %s', (_case, family, installed) => {
    expect(familyInstalled(family, measureWith(system))).toBe(installed);
  });

  test('without a canvas to measure with, every family counts as installed', () => {
    const noCanvas = { createElement: () => ({ getContext: () => null }) } as unknown as Document;
    expect(installedFamilyProbe(noCanvas)('Segoe UI Variable Text')).toBe(true);
    expect(installedFamilyProbe(undefined)('Segoe UI Variable Text')).toBe(true);
  });
});
