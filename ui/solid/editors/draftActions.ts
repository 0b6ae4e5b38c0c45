import { restoreOriginal, saveCorrection, saveCustomPosition, type SavedCustomPosition } from '../../settings/changes';
import { DEFAULT_PLACE_ICON, isPlaceIcon, recordKey, type Settings } from '../../settings/document';
import { newCustomId } from '../../settings/ids';
import { parseCoords } from '../../travel/coords';
import type { Draft } from '../../views/overlay/controller';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { useStore } from '../settings/store';

export interface DraftActions {
  /** Writes the draft to the settings with its notice, then ends it; does nothing without coordinates. */
  save(draft: Draft): void;
  /** Drops the NPC's corrections and zaap choice, with its notice, then ends the draft. */
  restore(npcId: number): void;
}

/** Whether the NPC has anything of its own to restore. */
export function hasOwnCorrection(settings: Settings, npcId: number): boolean {
  const key = recordKey(npcId);
  return Object.hasOwn(settings.fixes, key) || Object.hasOwn(settings.zaapFor, key);
}

/** The editors' writes; made inside the overlay, where the store, the items and the controller are. */
export function createDraftActions(): DraftActions {
  const { update } = useStore();
  const catalog = useItems();
  const ui = useUi();

  const save = (draft: Draft) => {
    const coordinates = parseCoords(draft.coords);
    if (coordinates === null) return;
    const items = catalog();
    if (draft.kind === 'position') {
      let saved: SavedCustomPosition | null = null;
      update((settings) => {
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
        ui.notify((t) => (result.addedToFavorites ? t.positionAddedToFavorites({ name }) : t.positionSaved({ name })));
      }
    } else {
      const npc = draft.id === null ? undefined : items.byId.get(draft.id);
      if (!npc) return;
      update((settings) => saveCorrection(settings, npc, { coordinates, zaap: draft.zaap, useZaap: draft.useZaap }));
      ui.notify((t) => t.npcFixed({ name: npc.name }));
    }
    ui.setDraft(null);
  };

  const restore = (npcId: number) => {
    update((settings) => restoreOriginal(settings, npcId));
    const name = catalog().byId.get(npcId)?.name ?? '';
    ui.notify((t) => t.originalRestored({ name }));
    ui.setDraft(null);
  };

  return { save, restore };
}
