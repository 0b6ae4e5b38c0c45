// What saving or restoring a draft writes and tells, apart from any view framework: both view trees'
// editors call it with their own store, items and controller.
import { restoreOriginal, saveCorrection, saveCustomPosition, type SavedCustomPosition } from '../../settings/changes';
import { DEFAULT_PLACE_ICON, isPlaceIcon, recordKey, type Settings } from '../../settings/document';
import { newCustomId } from '../../settings/ids';
import { parseCoords } from '../../travel/coords';
import type { ItemCollection } from '../../travel/items';
import type { Messages } from '../../settings/messages';
import type { Draft } from '../overlay/sheetState';



export interface DraftWriter {
  update(change: (settings: Settings) => Settings): void;
  /** A notice of plain text, which both view trees draw. */
  notify(text: (t: Messages) => string): void;
  setDraft(draft: Draft | null): void;
}

/** Whether the NPC has anything of its own to restore. */
export function hasOwnCorrection(settings: Settings, npcId: number): boolean {
  const key = recordKey(npcId);
  return Object.hasOwn(settings.fixes, key) || Object.hasOwn(settings.zaapFor, key);
}

/** Writes the draft to the settings with its notice, then ends it; does nothing without coordinates. */
export function saveDraft(draft: Draft, items: ItemCollection, writer: DraftWriter): void {
  const coordinates = parseCoords(draft.coords);
  if (coordinates === null) return;
  if (draft.kind === 'position') {
    let saved: SavedCustomPosition | null = null;
    writer.update((settings) => {
      saved = saveCustomPosition(
        settings,
        {
          id: draft.id,
          name: draft.name,
          coordinates,
          icon: isPlaceIcon(draft.icon) ? draft.icon : DEFAULT_PLACE_ICON,
          color: draft.color,
          zaap: draft.zaap,
          useZaap: draft.useZaap,
        },
        items,
        newCustomId(),
      );
      return saved.settings;
    });
    const result = saved as SavedCustomPosition | null;
    if (result) {
      const name = result.position.name;
      writer.notify((t) => (result.addedToFavorites ? t.positionAddedToFavorites({ name }) : t.positionSaved({ name })));
    }
  } else {
    const npc = draft.id === null ? undefined : items.byId.get(draft.id);
    if (!npc) return;
    writer.update((settings) => saveCorrection(settings, npc, { coordinates, zaap: draft.zaap, useZaap: draft.useZaap }));
    writer.notify((t) => t.npcFixed({ name: npc.name }));
  }
  writer.setDraft(null);
}

/** Drops the NPC's corrections and zaap choice, with its notice, then ends the draft. */
export function restoreDraft(npcId: number, items: ItemCollection, writer: DraftWriter): void {
  writer.update((settings) => restoreOriginal(settings, npcId));
  const name = items.byId.get(npcId)?.name ?? '';
  writer.notify((t) => t.originalRestored({ name }));
  writer.setDraft(null);
}
