import type { Profile } from '../../settings/document';
import type { ListItem } from '../../travel/items';

export const PROFILE_FACE_SLOTS = 6;

/** Six face slots: the profile's first favourites that name an item, then empty slots. */
export function profileFaces(profile: Profile, byId: ReadonlyMap<Profile['favorites'][number], ListItem>): (ListItem | null)[] {
  const items = profile.favorites
    .map((id) => byId.get(id))
    .filter((item): item is ListItem => item !== undefined)
    .slice(0, PROFILE_FACE_SLOTS);
  return [...items, ...Array<null>(PROFILE_FACE_SLOTS - items.length).fill(null)];
}
