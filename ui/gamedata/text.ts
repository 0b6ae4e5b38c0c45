import type { LocalizedNames, NameLanguage } from './catalog';

/** Any map cell; only x and y matter to these helpers. */
export interface Point {
  x: number;
  y: number;
}

const NAME_FALLBACK_ORDER: readonly NameLanguage[] = ['en', 'fr', 'de', 'es', 'pt'];

/**
 * The language whose name shows: the wanted one, else the first named one with English first, so
 * that a name missing in one language still shows something readable; null when none is named.
 */
export function shownLanguage(isNamed: (language: NameLanguage) => boolean, language: NameLanguage): NameLanguage | null {
  if (isNamed(language)) return language;
  for (const fallback of NAME_FALLBACK_ORDER) {
    if (isNamed(fallback)) return fallback;
  }
  return null;
}

/** The name in the wanted language, else the first non-empty one with English first. */
export function localName(names: LocalizedNames | null | undefined, language: NameLanguage): string {
  if (!names) return '';
  const shown = shownLanguage((candidate) => names[candidate] !== '', language);
  return shown === null ? '' : names[shown];
}

const frenchCollator = new Intl.Collator('fr');

/** The French collation that every name sort of the overlay uses. */
export function compareFrench(a: string, b: string): number {
  return frenchCollator.compare(a, b);
}

const NON_ASCII = /[^\u0000-\u007f]/;
const COMBINING_MARKS = /[\u0300-\u036f]/g;
const WORD_JOINERS = /[\u2019'\-_.]/g;
const WHITE_SPACE_RUNS = /\p{White_Space}+/gu;
// Letters that no decomposition splits, written as players type them: "sanscoeur" finds "Sanscœur".
const LIGATURES = /[œæß]/g;
const LIGATURE_LETTERS: Readonly<Record<string, string>> = { œ: 'oe', æ: 'ae', ß: 'ss' };

/** Search folding: accents off, ligatures spelt out, lower case, word joiners and white space runs to one space. */
export function fold(text: string): string {
  // Plain ASCII has nothing to decompose, and most names are plain ASCII.
  const lower = NON_ASCII.test(text)
    ? text
        .normalize('NFD')
        .replace(COMBINING_MARKS, '')
        .toLowerCase()
        .replace(LIGATURES, (letter) => LIGATURE_LETTERS[letter])
    : text.toLowerCase();
  return lower
    .replace(WORD_JOINERS, ' ')
    .replace(WHITE_SPACE_RUNS, ' ')
    .trim();
}

/**
 * The fold of the texts joined with spaces, folding each distinct text once (an NPC's name is
 * often the same in several languages).
 */
export function foldJoined(texts: Iterable<string>): string {
  const met: string[] = [];
  const metFolded: string[] = [];
  const folded: string[] = [];
  for (const text of texts) {
    const seen = met.indexOf(text);
    const part = seen >= 0 ? metFolded[seen] : fold(text);
    if (seen < 0) {
      met.push(text);
      metFolded.push(part);
    }
    if (part !== '') folded.push(part);
  }
  return folded.join(' ');
}

export function positionKey(point: Point): string {
  return `${point.x},${point.y}`;
}

/** Same x and y; world maps are deliberately not compared. */
export function samePosition(a: Point | null | undefined, b: Point | null | undefined): boolean {
  return !!a && !!b && a.x === b.x && a.y === b.y;
}

/** Manhattan distance, in maps. */
export function mapDistance(a: Point, b: Point): number {
  return Math.abs(a.x - b.x) + Math.abs(a.y - b.y);
}
