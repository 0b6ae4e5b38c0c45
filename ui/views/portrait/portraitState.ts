import type { ListItem } from '../../travel/items';

export type FaceKind = 'image' | 'missing' | 'icon';

/** What an item's face shows before any load failure. */
export function faceKindOf(item: Pick<ListItem, 'kind' | 'id'>): FaceKind {
  if (item.kind !== 'npc') return 'icon';
  return typeof item.id === 'number' ? 'image' : 'missing';
}

/** Where an NPC's portrait stands: on its way (the silhouette shows), shown, or failed for good. */
export type PortraitState = 'waiting' | 'shown' | 'failed';

// Portraits this page has decoded once: the engine keeps their pictures, so a new element for the
// same NPC (a tile of the next search) shows the picture at once instead of the silhouette first.
const decoded = new Set<number>();

/** Remembers that the NPC's portrait was decoded in this page. */
export function portraitDecoded(npcId: number): void {
  decoded.add(npcId);
}

/** The state a new portrait element starts in. */
export function initialPortraitState(item: Pick<ListItem, 'kind' | 'id'>): PortraitState {
  return faceKindOf(item) === 'image' && decoded.has(item.id as number) ? 'shown' : 'waiting';
}
