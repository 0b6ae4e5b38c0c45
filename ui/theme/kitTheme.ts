import { mixColors, readableOn } from './contrast';
import { fontStacks, installedFamilyProbe, type FontStacks } from './fonts';
import { ON_ACCENT, TEXT_PRIMARY, TEXT_SECONDARY, THEMES, type ColorTheme } from './themes';

/** A kit theme: CSS custom properties applied on the overlay element, always in dark mode. */
export interface KitTheme {
  name: string;
  colorScheme: 'dark';
  tokens: Readonly<Record<string, string>>;
}

/** Every family named, as where all of them are installed. */
const ALL_FONTS = fontStacks(() => true);
const TYPE_BASE = 12;
const TYPE_RATIO = 1.18;
const RADIUS_BASE = 3;
const RADIUS_MULTIPLIER = 1;

/** White laid over a hovered or focused entry, as a share. */
const HOVER_WHITE = 0.06;
/** Small text needs 4.5:1 (WCAG AA). */
const TEXT_CONTRAST = 4.5;
/** The kit's destructive red, lifted just enough to read on every theme's popovers, focused entries included. */
const DESTRUCTIVE = readableOn(
  '#f0625a',
  THEMES.flatMap(({ colors }) => [colors.bar, mixColors('#ffffff', colors.bar, HOVER_WHITE)]),
  TEXT_CONTRAST,
);

function px(value: number): string {
  return `${Math.round(value * 100) / 100}px`;
}

/** Type scale steps around the base size: xs, sm, md (base), lg, xl, 2xl. */
function typeScale(): Record<string, string> {
  const steps: [string, number][] = [['xs', -2], ['sm', -1], ['md', 0], ['lg', 1], ['xl', 2], ['2xl', 3]];
  return Object.fromEntries(steps.map(([name, step]) => [`--font-size-${name}`, px(TYPE_BASE * TYPE_RATIO ** step)]));
}

/** The kit's dark neutral values (cool style); every theme starts from them. */
const NEUTRAL_DARK: Record<string, string> = {
  ...typeScale(),
  '--font-weight-medium': '500',
  '--font-weight-semibold': '600',
  '--font-weight-bold': '700',
  '--radius-sm': px(RADIUS_BASE * RADIUS_MULTIPLIER * 0.67),
  '--radius-md': px(RADIUS_BASE * RADIUS_MULTIPLIER),
  '--radius-lg': px(RADIUS_BASE * RADIUS_MULTIPLIER * 2),
  '--radius-inner': px(RADIUS_BASE * RADIUS_MULTIPLIER * 0.67),
  '--spacing-1': '2px',
  '--spacing-2': '4px',
  '--spacing-3': '6px',
  '--spacing-4': '8px',
  '--spacing-5': '12px',
  '--color-background-hover': `rgba(255, 255, 255, ${HOVER_WHITE})`,
  '--color-background-pressed': 'rgba(255, 255, 255, 0.1)',
  '--color-background-disabled': 'rgba(255, 255, 255, 0.04)',
  '--color-text-disabled': 'rgba(236, 236, 242, 0.38)',
  '--color-destructive': DESTRUCTIVE,
  '--color-on-destructive': '#ffffff',
  '--color-shadow': 'rgba(0, 0, 0, 0.5)',
};

/** The kit theme of one colour theme: the neutral dark values with the theme's colours poured in. */
export function buildKitTheme(theme: ColorTheme, fonts: FontStacks = ALL_FONTS): KitTheme {
  const c = theme.colors;
  const tokens: Record<string, string> = {
    ...fonts,
    ...NEUTRAL_DARK,
    '--color-background-body': c.body,
    '--color-background-surface': c.bar,
    '--color-background-card': c.cell,
    '--color-background-popover': c.bar,
    '--color-background-muted': 'rgba(0, 0, 0, 0.28)',
    '--color-border': 'rgba(255, 255, 255, 0.12)',
    '--color-border-emphasized': c.edge,
    '--color-text-primary': TEXT_PRIMARY,
    '--color-icon-primary': TEXT_PRIMARY,
    '--color-text-secondary': TEXT_SECONDARY,
    '--color-icon-secondary': TEXT_SECONDARY,
    '--color-accent': c.accent,
    '--color-text-accent': c.accent,
    '--color-icon-accent': c.accent,
    '--color-on-accent': ON_ACCENT,
    '--color-track': c.edge,
    '--size-element-sm': '22px',
    '--size-element-md': '26px',
    '--size-element-lg': '30px',
    '--toast-background': c.bar,
    '--toast-color': TEXT_PRIMARY,
    '--toast-border': `1px solid ${c.edge}`,
    '--toast-font-size': '11px',
    '--toast-padding': '4px 4px 4px 8px',
    '--menu-padding': '3px',
    '--menu-item-padding': '2px 7px',
    '--menu-item-font-size': '11px',
    '--menu-item-line-height': '16px',
    '--menu-item-min-height': '20px',
  };
  return { name: `pnj-${theme.id}`, colorScheme: 'dark', tokens };
}

/** Every kit theme by its registered name, in the fonts given. */
export function buildKitThemes(themes: readonly ColorTheme[], fonts: FontStacks = ALL_FONTS): ReadonlyMap<string, KitTheme> {
  return new Map(themes.map((t) => [`pnj-${t.id}`, buildKitTheme(t, fonts)]));
}

let kitThemesOfThisPage: ReadonlyMap<string, KitTheme> | null = null;

/**
 * Every kit theme by its registered name, built on first use for the page's life, in the fonts
 * this system has. Asking early (while the page waits for its settings) settles the fonts then.
 */
export function kitThemes(): ReadonlyMap<string, KitTheme> {
  kitThemesOfThisPage ??= buildKitThemes(THEMES, fontStacks(installedFamilyProbe()));
  return kitThemesOfThisPage;
}
