import { restoreDraft, saveDraft } from '../editors/draftWrites';
import type { Draft } from '../overlay/sheetState';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { useStore } from '../../settings/store';

export interface DraftActions {
  /** Writes the draft to the settings with its notice, then ends it; does nothing without coordinates. */
  save(draft: Draft): void;
  /** Drops the NPC's corrections and zaap choice, with its notice, then ends the draft. */
  restore(npcId: number): void;
}

/** The editors' writes; made inside the overlay, where the store, the items and the controller are. */
export function createDraftActions(): DraftActions {
  const { update } = useStore();
  const catalog = useItems();
  const ui = useUi();
  const writer = { update, notify: ui.notify, setDraft: ui.setDraft };
  return {
    save: (draft) => saveDraft(draft, catalog(), writer),
    restore: (npcId) => restoreDraft(npcId, catalog(), writer),
  };
}
