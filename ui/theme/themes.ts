/** The six colours a colour theme pours into the kit's tokens and the stylesheet. */
export interface ThemeColors {
  banner: string;
  accent: string;
  body: string;
  bar: string;
  edge: string;
  cell: string;
}

export interface ColorTheme {
  id: string;
  name: string;
  colors: ThemeColors;
}

function theme(id: string, name: string, banner: string, accent: string, body: string, bar: string, edge: string, cell: string): ColorTheme {
  return { id, name, colors: { banner, accent, body, bar, edge, cell } };
}

/** In picker order; the first is the default and the fallback for unknown ids. */
export const THEMES: readonly ColorTheme[] = [
  theme('standard', 'Standard', '#7b74c0', '#e4f33f', '#26283a', '#3e415d', '#52546e', '#2d2f43'),
  theme('castrelle', 'Castrelle', '#5d7fce', '#ffc993', '#27282c', '#3f4148', '#53545b', '#2e3035'),
  theme('morvhal', 'Morvhal', '#c23b47', '#ffc993', '#191919', '#2a2a2a', '#404040', '#1f1f1f'),
  theme('tribute', 'Tribute', '#8f8f8f', '#cbec6d', '#252723', '#3d3f39', '#51534d', '#2d2e2a'),
  theme('goldsteel', 'Gold and Steel', '#c98b5c', '#ffc993', '#222222', '#383838', '#4c4c4c', '#292929'),
  theme('belladone', 'Belladone', '#8d76aa', '#d6ed6c', '#26222b', '#3c3644', '#504a57', '#2c2832'),
  theme('unicorn', 'Unicorn', '#b45ba9', '#ffaae9', '#252323', '#3d3939', '#514d4d', '#2d2a2a'),
  theme('emerald', 'Emerald Mine', '#5b9ba9', '#92f5d1', '#191d25', '#404550', '#535862', '#20242d'),
  theme('thalassine', 'Thalassine', '#4fb1a9', '#fff08c', '#28282d', '#3f4148', '#53545b', '#2e3035'),
  theme('lintaro', 'Lintaro', '#6b9b41', '#fff08c', '#232323', '#383838', '#4c4c4c', '#292929'),
  theme('rousquet', 'Rousquet', '#e9713b', '#cbec6d', '#272523', '#3f3d39', '#53514d', '#2e2d2a'),
];

/** Colours shared by every theme. */
export const TEXT_PRIMARY = '#ececf2';
export const TEXT_SECONDARY = '#a3a5bb';
export const ON_ACCENT = '#16171d';

/** The theme with that id, or the first theme when none has it (an empty id included). */
export function findTheme(id: string, themes: readonly ColorTheme[] = THEMES): ColorTheme {
  return themes.find((t) => t.id === id) ?? themes[0];
}
