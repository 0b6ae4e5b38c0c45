import { describe, expect, test } from 'vitest';
import { familyInstalled, fontStacks, installedFamilyProbe, type MeasureText } from './fonts';
import { buildKitThemes } from './kitTheme';
import { THEMES } from './themes';

describe('font stacks', () => {
  test.each([
    [
      'every family installed: the whole stacks, in their order',
      null,
      {
        '--font-body': '"Segoe UI Variable Text", "Segoe UI", system-ui, sans-serif',
        '--font-heading': '"Segoe UI Variable Display", "Segoe UI", system-ui, sans-serif',
        '--font-code': 'ui-monospace, "Cascadia Mono", Consolas, "DejaVu Sans Mono", monospace',
      },
    ],
    [
      'a Linux desktop with its own font: from system-ui on',
      ['system-ui', 'DejaVu Sans Mono'],
      { '--font-body': 'system-ui, sans-serif', '--font-heading': 'system-ui, sans-serif', '--font-code': '"DejaVu Sans Mono", monospace' },
    ],
    [
      'a Linux desktop whose own font is missing: system-ui left out like a missing family',
      ['DejaVu Sans Mono'],
      { '--font-body': 'sans-serif', '--font-heading': 'sans-serif', '--font-code': '"DejaVu Sans Mono", monospace' },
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
      { '--font-body': 'sans-serif', '--font-heading': 'sans-serif', '--font-code': 'monospace' },
    ],
  ])('%s', (_case, installed: string[] | null, stacks) => {
    expect(fontStacks((family) => installed === null || installed.includes(family))).toEqual(stacks);
  });

  test('no family is asked after the first one present', () => {
    const asked: string[] = [];
    fontStacks((family) => {
      asked.push(family);
      return family === 'Segoe UI Variable Text' || family === 'Cascadia Mono';
    });
    expect(asked).toEqual(['Segoe UI Variable Text', 'Segoe UI Variable Display', 'Segoe UI', 'system-ui', 'ui-monospace', 'Cascadia Mono']);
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
  // The engine draws system-ui in the desktop's own font.
  const system = { monospace: 40, serif: 45, 'Segoe UI': 50, 'DejaVu Sans Mono': 40, 'system-ui': 48 };

  test.each([
    ['a missing family', 'Consolas', false],
    ['a family with a font of its own', 'Segoe UI', true],
    ['the family that is the generic monospace font itself', 'DejaVu Sans Mono', true],
    ['system-ui drawn in the desktop’s own font', 'system-ui', true],
  ])('%s: %s is installed: %s', (_case, family, installed) => {
    expect(familyInstalled(family, measureWith(system))).toBe(installed);
  });

  test('system-ui an engine leaves unresolved is not installed', () => {
    const { 'system-ui': _drawn, ...unresolved } = system;
    expect(familyInstalled('system-ui', measureWith(unresolved))).toBe(false);
  });

  test.each([
    ['no document', null],
    ['a document without canvases', { createElement: () => ({ getContext: () => null }) }],
    [
      'a canvas that refuses a context',
      {
        createElement: () => ({
          getContext: () => {
            throw new Error('no 2d');
          },
        }),
      },
    ],
  ])('with %s to measure with, every family counts as installed', (_case, doc) => {
    expect(installedFamilyProbe(doc as unknown as Document | null)('Segoe UI Variable Text')).toBe(true);
  });

  test('each font is measured once, however many families fall back to it', () => {
    const fonts: string[] = [];
    const context = {
      font: '',
      measureText() {
        fonts.push(this.font);
        return { width: this.font.includes('Segoe UI"') ? 50 : 45 };
      },
    };
    const probe = installedFamilyProbe({ createElement: () => ({ getContext: () => context }) } as unknown as Document);
    expect(fontStacks(probe)['--font-body']).toBe('"Segoe UI", system-ui, sans-serif');
    expect(fonts.filter((font) => font === '72px serif')).toHaveLength(1);
    expect(new Set(fonts).size).toBe(fonts.length);
  });
});
