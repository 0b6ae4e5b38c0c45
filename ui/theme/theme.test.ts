import { describe, expect, test } from 'vitest';
import { themeFrame } from './container';
import { contrastRatio, mixColors, readableOn } from './contrast';
import { buildKitTheme, buildKitThemes, kitThemes } from './kitTheme';
import { findTheme, THEMES } from './themes';

describe('findTheme', () => {
  test.each([
    ['morvhal', 'morvhal'],
    ['rousquet', 'rousquet'],
    ['', 'standard'],
    ['Morvhal', 'standard'],
    ['no-such-theme', 'standard'],
  ])('%j shows as %s', (stored, shown) => {
    expect(findTheme(stored).id).toBe(shown);
  });

  test('the picker order starts with the default and holds eleven distinct themes', () => {
    expect(THEMES.map((t) => t.id)).toEqual([
      'standard', 'castrelle', 'morvhal', 'tribute', 'goldsteel', 'belladone',
      'unicorn', 'emerald', 'thalassine', 'lintaro', 'rousquet',
    ]);
  });
});

describe('kit themes', () => {
  test('every theme is registered under "pnj-" and its id, in dark mode', () => {
    expect([...kitThemes().keys()]).toEqual(THEMES.map((t) => `pnj-${t.id}`));
    for (const kit of kitThemes().values()) expect(kit.colorScheme).toBe('dark');
  });

  test('the six colours land in their tokens', () => {
    const tokens = buildKitTheme(findTheme('emerald')).tokens;
    expect(tokens).toMatchObject({
      '--color-background-body': '#191d25',
      '--color-background-surface': '#404550',
      '--color-background-popover': '#404550',
      '--color-background-card': '#20242d',
      '--color-border-emphasized': '#535862',
      '--color-track': '#535862',
      '--color-accent': '#92f5d1',
      '--color-text-accent': '#92f5d1',
      '--color-icon-accent': '#92f5d1',
    });
  });

  test('themes differ only in the theme colours: text colours are the same everywhere', () => {
    const [first, ...others] = THEMES.map((t) => buildKitTheme(t).tokens);
    const themeBound = new Set(
      Object.keys(first).filter((key) => others.some((tokens) => tokens[key] !== first[key])),
    );
    expect([...themeBound].sort()).toEqual(
      [
        '--color-accent', '--color-background-body', '--color-background-card', '--color-background-popover',
        '--color-background-surface', '--color-border-emphasized', '--color-icon-accent', '--color-text-accent',
        '--color-track', '--toast-background', '--toast-border',
      ].sort(),
    );
    expect(first['--color-text-primary']).toBe('#ececf2');
    expect(first['--color-text-secondary']).toBe('#a3a5bb');
    expect(first['--color-on-accent']).toBe('#16171d');
  });
});

describe('contrast', () => {
  test.each([
    ['black on white', '#000000', '#ffffff', 21],
    ['the same colour', '#3e415d', '#3e415d', 1],
    ['the kit red on the standard popover', '#f0625a', '#3e415d', 3.11],
  ])('%s is %d:1', (_case, a, b, ratio) => {
    expect(contrastRatio(a, b)).toBeCloseTo(ratio, 2);
  });

  test('a colour already readable stays as it is; another is lifted just past the minimum', () => {
    expect(readableOn('#ececf2', ['#3e415d'], 4.5)).toBe('#ececf2');
    const lifted = readableOn('#f0625a', ['#3e415d'], 4.5);
    expect(contrastRatio(lifted, '#3e415d')).toBeGreaterThanOrEqual(4.5);
    expect(contrastRatio(mixColors('#f0625a', lifted, 0.03), '#3e415d')).toBeLessThan(4.5);
  });

  test.each(THEMES.map((t) => [t.id, t.colors.bar]))(
    'destructive entries read at 4.5:1 or more on the %s popover, focused or not',
    (id, bar) => {
      const tokens = buildKitTheme(findTheme(id)).tokens;
      const destructive = tokens['--color-destructive'];
      expect(contrastRatio(destructive, bar)).toBeGreaterThanOrEqual(4.5);
      expect(contrastRatio(destructive, mixColors('#ffffff', bar, 0.06))).toBeGreaterThanOrEqual(4.5);
      expect(tokens['--color-background-hover']).toBe('rgba(255, 255, 255, 0.06)');
    },
  );
});

describe('themeFrame', () => {
  test('an unknown stored id shows as standard, with the standard banner', () => {
    const frame = themeFrame('gone', 'block');
    expect(frame.themeId).toBe('standard');
    expect(frame.header).toBe('block');
    expect(frame.style).toMatchObject({ '--banner': '#7b74c0', '--color-background-body': '#26283a', 'color-scheme': 'dark' });
  });

  test('a known id carries its own banner', () => {
    expect(themeFrame('lintaro', 'banner').style).toMatchObject({ '--banner': '#6b9b41' });
  });

  test('without a built theme for the id nor for standard it stops with "missing default theme"', () => {
    const onlyMorvhal = buildKitThemes([findTheme('morvhal')]);
    expect(() => themeFrame('castrelle', 'banner', THEMES, onlyMorvhal)).toThrow('missing default theme');
    expect(themeFrame('morvhal', 'banner', THEMES, onlyMorvhal).themeId).toBe('morvhal');
  });

  test('a missing built theme for a known id falls back to the standard kit theme', () => {
    const onlyStandard = buildKitThemes([THEMES[0]]);
    const frame = themeFrame('castrelle', 'banner', THEMES, onlyStandard);
    expect(frame.themeId).toBe('castrelle');
    expect(frame.style).toMatchObject({ '--banner': '#5d7fce', '--color-accent': '#e4f33f' });
  });
});
