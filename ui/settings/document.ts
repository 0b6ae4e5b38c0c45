import { isPlainObject, normalizeZero } from '../gamedata/catalog';
import { isLanguage, type Language } from './language';
import { messagesFor } from './messages';
import { trimBlanks } from './text';

export const SCHEMA_VERSION = 2;

/** Limits in UTF-16 code units. */
export const MAX_ID_LENGTH = 40;
export const MAX_THEME_LENGTH = 40;
export const MAX_POSITION_NAME_LENGTH = 40;
export const MAX_PROFILE_NAME_LENGTH = 24;

export const MIN_OPACITY = 0.3;
export const MAX_OPACITY = 1;
export const MIN_ANTI_LAG = 1;
export const MAX_ANTI_LAG = 5;

export const DEFAULT_THEME = 'standard';
export const DEFAULT_ANTI_LAG = 2;
export const DEFAULT_COLOR = '#efb504';
export const DEFAULT_PLACE_ICON = 'orb';
/** The name a stored profile gets when its own is unusable; the same word in every language. */
export const FALLBACK_PROFILE_NAME = 'Profil';
export const FIRST_PROFILE_ID = 'p1';

export const HEADER_STYLES = ['banner', 'block'] as const;
export type HeaderStyle = (typeof HEADER_STYLES)[number];

/** Place icon names, in the order the icon chooser shows them. */
export const PLACE_ICONS = [
  'orb', 'house', 'anvil', 'skull', 'chest', 'leaf', 'tree', 'gem', 'fish',
  'sword', 'flag', 'egg', 'quest', 'potion', 'heart', 'pouch', 'zaap',
] as const;
export type PlaceIcon = (typeof PLACE_ICONS)[number];

/** The sixteen swatches, in palette order; stored documents index into it by position. */
export const PALETTE = [
  { name: 'blue', color: '#007fdb' },
  { name: 'cyan', color: '#07c1ea' },
  { name: 'turquoise', color: '#00dbc5' },
  { name: 'green', color: '#0ca239' },
  { name: 'lightGreen', color: '#6bdb00' },
  { name: 'amber', color: '#efb504' },
  { name: 'sand', color: '#eed46f' },
  { name: 'orange', color: '#ff7900' },
  { name: 'burgundy', color: '#650404' },
  { name: 'purple', color: '#730296' },
  { name: 'red', color: '#db0000' },
  { name: 'magenta', color: '#dd11cb' },
  { name: 'pink', color: '#ffa5a5' },
  { name: 'cream', color: '#fff2de' },
  { name: 'black', color: '#000000' },
  { name: 'grey', color: '#525252' },
] as const;
export type ColorName = (typeof PALETTE)[number]['name'];

/** "block" stays; anything else is the tinted "banner". */
export function headerStyleOf(value: unknown): HeaderStyle {
  return value === 'block' ? 'block' : 'banner';
}

/** Whole game-map coordinates. */
export interface Coordinates {
  readonly x: number;
  readonly y: number;
}

/** A list item id: NPCs are numbers, own positions and zaaps are texts ("c…", "zaap-…"). */
export type ItemId = number | string;

export interface Profile {
  readonly id: string;
  readonly name: string;
  readonly favorites: readonly ItemId[];
}

export interface CustomPosition {
  readonly id: string;
  readonly kind: 'position';
  readonly name: string;
  readonly x: number;
  readonly y: number;
  readonly icon: PlaceIcon;
  readonly color: string;
  /** The zaap to travel through; null means the advised one. */
  readonly zaap: Coordinates | null;
}

/** Entries keyed by an item id written as text (an NPC id in decimal, a custom id as it is). */
export type KeyedRecord<T> = Readonly<Record<string, T>>;

export interface Settings {
  readonly schemaVersion: typeof SCHEMA_VERSION;
  readonly language: Language | null;
  readonly opacity: number;
  readonly theme: string;
  readonly header: HeaderStyle;
  readonly profiles: readonly Profile[];
  /** Id of the current profile; always names one of `profiles` in a repaired document. */
  readonly profile: string;
  readonly zaapDefault: boolean;
  readonly antiLag: number;
  readonly zaapOn: KeyedRecord<boolean>;
  readonly zaapFor: KeyedRecord<Coordinates>;
  readonly fixes: KeyedRecord<Coordinates>;
  readonly customs: readonly CustomPosition[];
}

/** The key under which records file an item: its id written as text. */
export function recordKey(id: ItemId): string {
  return String(id);
}

/** Reads an own entry only, so keys such as "constructor" never reach inherited members. */
export function recordEntry<T>(record: KeyedRecord<T>, key: string): T | undefined {
  return Object.hasOwn(record, key) ? record[key] : undefined;
}

/** "#" and six lower-case hex digits for "#ABC", " efb504 " and the like; null for anything else. */
export function normalizeHexColor(text: string): string | null {
  let digits = trimBlanks(text);
  if (digits.startsWith('#')) digits = digits.slice(1);
  digits = digits.toLowerCase();
  if (/^[0-9a-f]{6}$/.test(digits)) return `#${digits}`;
  if (/^[0-9a-f]{3}$/.test(digits)) return `#${[...digits].map((digit) => digit + digit).join('')}`;
  return null;
}

export function isInteger(value: unknown): value is number {
  return Number.isSafeInteger(value);
}

export function isPlaceIcon(value: unknown): value is PlaceIcon {
  return typeof value === 'string' && (PLACE_ICONS as readonly string[]).includes(value);
}

/** A valid favourite: a positive integer (an NPC) or a text id of 1 to 40 units. */
export function isItemId(value: unknown): value is ItemId {
  return (isInteger(value) && value > 0) || isIdText(value);
}

function isIdText(value: unknown): value is string {
  return typeof value === 'string' && value.length >= 1 && value.length <= MAX_ID_LENGTH;
}

function field(source: Record<string, unknown>, name: string): unknown {
  return Object.hasOwn(source, name) ? source[name] : undefined;
}

function repairCoordinates(value: unknown): Coordinates | null {
  if (!isPlainObject(value)) return null;
  const x = field(value, 'x');
  const y = field(value, 'y');
  return isInteger(x) && isInteger(y) ? { x: normalizeZero(x), y: normalizeZero(y) } : null;
}

function repairKeyedRecord<T>(value: unknown, repairEntry: (entry: unknown) => T | null): KeyedRecord<T> {
  if (!isPlainObject(value)) return {};
  const kept: [string, T][] = [];
  for (const [key, entry] of Object.entries(value)) {
    if (!isIdText(key)) continue;
    const repaired = repairEntry(entry);
    if (repaired !== null) kept.push([key, repaired]);
  }
  return Object.fromEntries(kept);
}

function repairProfile(value: unknown): Profile | null {
  if (!isPlainObject(value)) return null;
  const id = field(value, 'id');
  if (!isIdText(id)) return null;
  const rawName = field(value, 'name');
  const name = typeof rawName === 'string' ? trimBlanks(rawName) : '';
  const favorites = field(value, 'favorites');
  return {
    id,
    name: name.length >= 1 && name.length <= MAX_PROFILE_NAME_LENGTH ? name : FALLBACK_PROFILE_NAME,
    favorites: Array.isArray(favorites) ? favorites.filter(isItemId) : [],
  };
}

/** Older documents stored a palette index as the icon; it stands for the orb in that colour. */
function convertNumericIcon(value: Record<string, unknown>): Record<string, unknown> {
  const icon = field(value, 'icon');
  if (typeof icon !== 'number') return value;
  const swatch = Number.isInteger(icon) ? PALETTE[icon] : undefined;
  return { ...value, icon: DEFAULT_PLACE_ICON, color: swatch?.color ?? DEFAULT_COLOR };
}

function repairCustomPosition(value: unknown): CustomPosition | null {
  if (!isPlainObject(value)) return null;
  const record = convertNumericIcon(value);
  const id = field(record, 'id');
  const rawName = field(record, 'name');
  const name = typeof rawName === 'string' ? trimBlanks(rawName) : '';
  const x = field(record, 'x');
  const y = field(record, 'y');
  if (!isIdText(id) || field(record, 'kind') !== 'position') return null;
  if (name.length < 1 || name.length > MAX_POSITION_NAME_LENGTH) return null;
  if (!isInteger(x) || !isInteger(y)) return null;
  const icon = field(record, 'icon');
  const color = field(record, 'color');
  return {
    id,
    kind: 'position',
    name,
    x: normalizeZero(x),
    y: normalizeZero(y),
    icon: isPlaceIcon(icon) ? icon : DEFAULT_PLACE_ICON,
    color: (typeof color === 'string' ? normalizeHexColor(color) : null) ?? DEFAULT_COLOR,
    zaap: repairCoordinates(field(record, 'zaap')),
  };
}

function repairOpacity(value: unknown): number {
  return typeof value === 'number' && value >= MIN_OPACITY && value <= MAX_OPACITY ? value : MAX_OPACITY;
}

function repairAntiLag(value: unknown): number {
  if (value === true) return DEFAULT_ANTI_LAG;
  if (value === false) return MIN_ANTI_LAG;
  return isInteger(value) && value >= MIN_ANTI_LAG && value <= MAX_ANTI_LAG ? value : DEFAULT_ANTI_LAG;
}

function repairList<T>(value: unknown, repairElement: (element: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  return value.map(repairElement).filter((element): element is T => element !== null);
}

/**
 * Turns any stored value into a valid document: what is valid is kept, every other part
 * falls back or is dropped alone, and there is always a current profile. Never throws.
 */
export function repairSettings(raw: unknown, systemLanguage: Language): Settings {
  const source = isPlainObject(raw) ? raw : {};
  const rawLanguage = field(source, 'language');
  const language = isLanguage(rawLanguage) ? rawLanguage : null;
  const rawTheme = field(source, 'theme');
  const rawProfile = field(source, 'profile');
  const zaapDefault = field(source, 'zaapDefault');
  let profiles = repairList(field(source, 'profiles'), repairProfile);
  let profile = typeof rawProfile === 'string' ? rawProfile : null;
  if (profiles.length === 0) {
    const name = messagesFor(language ?? systemLanguage).defaultProfile;
    profiles = [{ id: FIRST_PROFILE_ID, name, favorites: [] }];
    profile = FIRST_PROFILE_ID;
  } else if (!profiles.some((candidate) => candidate.id === profile)) {
    profile = profiles[0].id;
  }
  return {
    schemaVersion: SCHEMA_VERSION,
    language,
    opacity: repairOpacity(field(source, 'opacity')),
    theme: typeof rawTheme === 'string' && rawTheme.length <= MAX_THEME_LENGTH ? rawTheme : DEFAULT_THEME,
    header: headerStyleOf(field(source, 'header')),
    profiles,
    profile: profile ?? profiles[0].id,
    zaapDefault: typeof zaapDefault === 'boolean' ? zaapDefault : true,
    antiLag: repairAntiLag(field(source, 'antiLag')),
    zaapOn: repairKeyedRecord(field(source, 'zaapOn'), (entry) => (typeof entry === 'boolean' ? entry : null)),
    zaapFor: repairKeyedRecord(field(source, 'zaapFor'), repairCoordinates),
    fixes: repairKeyedRecord(field(source, 'fixes'), repairCoordinates),
    customs: repairList(field(source, 'customs'), repairCustomPosition),
  };
}

/** The settings a first start writes: the repair of nothing. */
export function defaultSettings(systemLanguage: Language): Settings {
  return repairSettings(null, systemLanguage);
}

