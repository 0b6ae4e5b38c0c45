import type { CatalogIndex, Place } from '../gamedata/catalogIndex';
import type { Language } from './language';
import { recordEntry, recordKey, type ItemId, type Profile, type Settings } from './document';

/** What settings operations need of a list item. */
export interface SettingsItem {
  readonly id: ItemId;
  readonly kind: 'npc' | 'position' | 'zaap';
  readonly name: string;
  /** An NPC's uncorrected first place; none when it has no position. */
  readonly origin: Place | null | undefined;
}

/** What settings operations need of the live item collection. */
export interface ItemLookup {
  readonly base: CatalogIndex;
  readonly lang: Language;
  /** Keys are typed: the number 12 and the text "12" are different items. */
  readonly byId: ReadonlyMap<ItemId, unknown>;
}

export const NO_PROFILE_ERROR = 'settings always hold at least one profile';

/** The profile in use: the one named by `profile`, else the first. */
export function currentProfile(settings: Settings): Profile {
  const found = settings.profiles.find((profile) => profile.id === settings.profile) ?? settings.profiles[0];
  if (found === undefined) throw new Error(NO_PROFILE_ERROR);
  return found;
}

function namingItems(favorites: readonly ItemId[], items: ItemLookup): ItemId[] {
  return favorites.filter((id) => items.byId.has(id));
}

/**
 * The NPC numbers the settings name anywhere: favourites of every profile, corrections and zaap
 * choices. What the launcher can show before anyone searches needs these NPCs and no other.
 */
export function npcIdsNamedBy(settings: Pick<Settings, 'profiles' | 'fixes' | 'zaapFor'>): Set<number> {
  const ids = new Set<number>();
  for (const profile of settings.profiles) for (const id of profile.favorites) if (typeof id === 'number') ids.add(id);
  for (const key of [...Object.keys(settings.fixes), ...Object.keys(settings.zaapFor)]) {
    // Records file an NPC under its number written out, whatever its sign.
    const id = Number(key);
    if (Number.isSafeInteger(id) && String(id) === key) ids.add(id);
  }
  return ids;
}

/** The current profile's favourites that name an item, in stored order; the others stay hidden. */
export function activeFavorites(settings: Settings, items: ItemLookup): ItemId[] {
  return namingItems(currentProfile(settings).favorites, items);
}

/** How many of the profile's favourites name an item. */
export function favoriteCount(profile: Profile, items: ItemLookup): number {
  return namingItems(profile.favorites, items).length;
}

/** Whether a copy of the item goes through a zaap: its own choice, else the default; always for zaaps. */
export function usesZaap(settings: Settings, item: Pick<SettingsItem, 'id' | 'kind'>): boolean {
  if (item.kind === 'zaap') return true;
  return recordEntry(settings.zaapOn, recordKey(item.id)) ?? settings.zaapDefault;
}
