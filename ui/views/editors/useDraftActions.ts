import { useCallback } from 'react';
import { useStore } from '../../settings/store';
import { useUi, type Draft } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { restoreDraft, saveDraft } from './draftWrites';

export interface DraftActions {
  /** Writes the draft to the settings with its notice, then ends it; does nothing without coordinates. */
  save(draft: Draft): void;
  /** Drops the NPC's corrections and zaap choice, with its notice, then ends the draft. */
  restore(npcId: number): void;
}

export function useDraftActions(): DraftActions {
  const { update } = useStore();
  const catalog = useItems();
  const ui = useUi();
  const save = useCallback((draft: Draft) => saveDraft(draft, catalog, { update, notify: ui.notify, setDraft: ui.setDraft }), [catalog, ui, update]);
  const restore = useCallback(
    (npcId: number) => restoreDraft(npcId, catalog, { update, notify: ui.notify, setDraft: ui.setDraft }),
    [catalog, ui, update],
  );
  return { save, restore };
}
