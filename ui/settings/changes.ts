// Every change of the settings: a pure function from one whole, valid document to the next.
import { localName, positionKey, samePosition } from '../gamedata/text';
import {
  DEFAULT_COLOR,
  DEFAULT_PLACE_ICON,
  MAX_ANTI_LAG,
  MAX_OPACITY,
  MAX_POSITION_NAME_LENGTH,
  MAX_PROFILE_NAME_LENGTH,
  MAX_THEME_LENGTH,
  MIN_ANTI_LAG,
  MIN_OPACITY,
  headerStyleOf,
  isInteger,
  isPlaceIcon,
  normalizeHexColor,
  recordKey,
  type Coordinates,
  type CustomPosition,
  type ItemId,
  type KeyedRecord,
  type PlaceIcon,
  type Settings,
} from './document';
import { isLanguage, type Language } from './language';
import { messagesFor } from './messages';
import { activeFavorites, currentProfile, usesZaap, type ItemLookup, type SettingsItem } from './reads';
import { cutToUnits, trimBlanks } from './text';

/** What the position editor hands over; `id` is null for a new position. */
export interface CustomPositionDraft {
  readonly id: string | null;
  readonly name: string;
  readonly coordinates: Coordinates;
  readonly icon: PlaceIcon;
  readonly color: string;
  readonly zaap: Coordinates | null;
  readonly useZaap: boolean;
}

export interface SavedCustomPosition {
  readonly settings: Settings;
  /** The record as stored, for the notice. */
  readonly position: CustomPosition;
  /** True exactly when the position was new and so joined the current profile's favourites. */
  readonly addedToFavorites: boolean;
}

/** What the NPC correction editor hands over. */
export interface CorrectionDraft {
  readonly coordinates: Coordinates;
  readonly zaap: Coordinates | null;
  readonly useZaap: boolean;
}

function withEntry<T>(record: KeyedRecord<T>, key: string, value: T): KeyedRecord<T> {
  // A computed key defines an own entry even for names such as "__proto__".
  return { ...record, [key]: value };
}

function withoutEntry<T>(record: KeyedRecord<T>, key: string): KeyedRecord<T> {
  if (!Object.hasOwn(record, key)) return record;
  return Object.fromEntries(Object.entries(record).filter(([entryKey]) => entryKey !== key));
}

function pair({ x, y }: Coordinates): Coordinates {
  return { x, y };
}

/** Trims, cuts to the limit, and trims again so a cut never leaves a blank at the end. */
function tidyName(typed: string, limit: number): string {
  return trimBlanks(cutToUnits(trimBlanks(typed), limit));
}

function withCurrentFavorites(settings: Settings, favorites: readonly ItemId[]): Settings {
  const current = currentProfile(settings);
  return {
    ...settings,
    profiles: settings.profiles.map((profile) => (profile === current ? { ...profile, favorites } : profile)),
  };
}

export function switchProfile(settings: Settings, profileId: string): Settings {
  if (!settings.profiles.some((profile) => profile.id === profileId)) return settings;
  return { ...settings, profile: profileId };
}

/** The word for a profile and the first number from the profile count plus one that no profile uses. */
export function nextProfileName(settings: Settings, language: Language): string {
  const word = messagesFor(language).profile;
  const taken = new Set(settings.profiles.map((profile) => profile.name));
  let number = settings.profiles.length + 1;
  while (taken.has(`${word} ${number}`)) number += 1;
  return `${word} ${number}`;
}

export function addProfile(settings: Settings, newId: string, language: Language): Settings {
  const profile = { id: newId, name: nextProfileName(settings, language), favorites: [] };
  return { ...settings, profiles: [...settings.profiles, profile], profile: newId };
}

export function renameProfile(settings: Settings, profileId: string, typedName: string, language: Language): Settings {
  const name = tidyName(typedName, MAX_PROFILE_NAME_LENGTH) || messagesFor(language).profile;
  return {
    ...settings,
    profiles: settings.profiles.map((profile) => (profile.id === profileId ? { ...profile, name } : profile)),
  };
}

/** Removes the profile; the last one is never removed. */
export function deleteProfile(settings: Settings, profileId: string): Settings {
  const remaining = settings.profiles.filter((profile) => profile.id !== profileId);
  if (remaining.length === 0 || remaining.length === settings.profiles.length) return settings;
  const wasCurrent = currentProfile(settings).id === profileId;
  return { ...settings, profiles: remaining, profile: wasCurrent ? remaining[0].id : settings.profile };
}

/**
 * Adds the item at the end of the favourites or removes it; favourites naming no item go too.
 * An id that names no item changes nothing.
 */
export function toggleFavorite(settings: Settings, items: ItemLookup, itemId: ItemId): Settings {
  if (!items.byId.has(itemId)) return settings;
  const active = activeFavorites(settings, items);
  const favorites = active.includes(itemId) ? active.filter((id) => id !== itemId) : [...active, itemId];
  return withCurrentFavorites(settings, favorites);
}

/** Puts the dragged favourite at the target's place, the others keeping their order. */
export function moveFavorite(settings: Settings, items: ItemLookup, draggedId: ItemId, targetId: ItemId): Settings {
  const favorites = activeFavorites(settings, items);
  const from = favorites.indexOf(draggedId);
  const to = favorites.indexOf(targetId);
  if (from < 0 || to < 0 || from === to) return settings;
  favorites.splice(from, 1);
  favorites.splice(to, 0, draggedId);
  return withCurrentFavorites(settings, favorites);
}

export function toggleZaap(settings: Settings, item: Pick<SettingsItem, 'id' | 'kind'>): Settings {
  return { ...settings, zaapOn: withEntry(settings.zaapOn, recordKey(item.id), !usesZaap(settings, item)) };
}

/** Picks the zaap to go through (none: the advised one) and turns going through a zaap on. */
export function chooseZaap(settings: Settings, item: Pick<SettingsItem, 'id' | 'kind'>, zaap: Coordinates | null): Settings {
  const key = recordKey(item.id);
  const zaapOn = withEntry(settings.zaapOn, key, true);
  if (item.kind === 'position') {
    const customs = settings.customs.map((custom) =>
      custom.id === item.id ? { ...custom, zaap: zaap && pair(zaap) } : custom,
    );
    return { ...settings, customs, zaapOn };
  }
  const zaapFor = zaap ? withEntry(settings.zaapFor, key, pair(zaap)) : withoutEntry(settings.zaapFor, key);
  return { ...settings, zaapFor, zaapOn };
}

/** Every NPC follows the default again; own positions keep their choice and chosen zaaps stay. */
export function clearZaapChoices(settings: Settings): Settings {
  const customIds = new Set(settings.customs.map((custom) => custom.id));
  const zaapOn = Object.fromEntries(Object.entries(settings.zaapOn).filter(([key]) => customIds.has(key)));
  return { ...settings, zaapOn };
}

/** "Zaap" and the sub-area of a zaap standing exactly there, else the localised "Position x,y". */
export function defaultPositionName(items: ItemLookup, coordinates: Coordinates): string {
  const zaap = items.base.zaapAt.get(positionKey(coordinates));
  const subArea = zaap ? localName(zaap.subArea, items.lang) : '';
  if (subArea !== '') return `Zaap ${subArea}`;
  return messagesFor(items.lang).positionAt({ x: coordinates.x, y: coordinates.y });
}

export function saveCustomPosition(
  settings: Settings,
  draft: CustomPositionDraft,
  items: ItemLookup,
  newId: string,
): SavedCustomPosition {
  const isNew = draft.id === null;
  const id = draft.id ?? newId;
  const position: CustomPosition = {
    id,
    kind: 'position',
    name: tidyName(draft.name, MAX_POSITION_NAME_LENGTH) || defaultPositionName(items, draft.coordinates),
    x: draft.coordinates.x,
    y: draft.coordinates.y,
    icon: isPlaceIcon(draft.icon) ? draft.icon : DEFAULT_PLACE_ICON,
    color: normalizeHexColor(draft.color) ?? DEFAULT_COLOR,
    zaap: draft.zaap && pair(draft.zaap),
  };
  const customs = isNew
    ? [...settings.customs, position]
    : settings.customs.map((custom) => (custom.id === id ? position : custom));
  let next: Settings = { ...settings, customs, zaapOn: withEntry(settings.zaapOn, id, draft.useZaap) };
  if (isNew) next = withCurrentFavorites(next, [...activeFavorites(settings, items), id]);
  return { settings: next, position, addedToFavorites: isNew };
}

export function deleteCustomPosition(settings: Settings, customId: string): Settings {
  if (!settings.customs.some((custom) => custom.id === customId)) return settings;
  return {
    ...settings,
    customs: settings.customs.filter((custom) => custom.id !== customId),
    profiles: settings.profiles.map((profile) => ({
      ...profile,
      favorites: profile.favorites.filter((id) => id !== customId),
    })),
    zaapOn: withoutEntry(settings.zaapOn, customId),
  };
}

/** Moves the NPC's first position and sets its zaap; back on the original cell the correction goes. */
export function saveCorrection(
  settings: Settings,
  item: Pick<SettingsItem, 'id' | 'origin'>,
  draft: CorrectionDraft,
): Settings {
  const key = recordKey(item.id);
  const fixes = samePosition(draft.coordinates, item.origin)
    ? withoutEntry(settings.fixes, key)
    : withEntry(settings.fixes, key, pair(draft.coordinates));
  const zaapFor = draft.zaap ? withEntry(settings.zaapFor, key, pair(draft.zaap)) : withoutEntry(settings.zaapFor, key);
  return { ...settings, fixes, zaapFor, zaapOn: withEntry(settings.zaapOn, key, draft.useZaap) };
}

export function restoreOriginal(settings: Settings, npcId: number): Settings {
  const key = recordKey(npcId);
  return {
    ...settings,
    fixes: withoutEntry(settings.fixes, key),
    zaapFor: withoutEntry(settings.zaapFor, key),
    zaapOn: withoutEntry(settings.zaapOn, key),
  };
}

export function setLanguage(settings: Settings, code: string): Settings {
  return isLanguage(code) ? { ...settings, language: code } : settings;
}

export function setTheme(settings: Settings, themeId: string): Settings {
  return themeId.length <= MAX_THEME_LENGTH ? { ...settings, theme: themeId } : settings;
}

export function setHeaderStyle(settings: Settings, style: string): Settings {
  return { ...settings, header: headerStyleOf(style) };
}

/** Opacity from the slider's percentage, 30 to 100. */
export function setOpacity(settings: Settings, percent: number): Settings {
  if (!Number.isFinite(percent)) return settings;
  return { ...settings, opacity: Math.min(MAX_OPACITY, Math.max(MIN_OPACITY, percent / 100)) };
}

export function setZaapDefault(settings: Settings, zaapDefault: boolean): Settings {
  return { ...settings, zaapDefault };
}

export function setAntiLag(settings: Settings, repeat: number): Settings {
  return isInteger(repeat) && repeat >= MIN_ANTI_LAG && repeat <= MAX_ANTI_LAG ? { ...settings, antiLag: repeat } : settings;
}
