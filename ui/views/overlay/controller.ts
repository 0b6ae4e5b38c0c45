import { createContext, useContext } from 'solid-js';
import type { Draft, SheetSection, SheetState } from '../overlay/sheetState';
import type { CopyKind, ListItem, Place } from '../overlay/model';
import type { NoticeText } from '../kit/Notices';

/** The main view's one hub; every view below the overlay reaches these operations through it. */
export interface OverlayController {
  /** Composes the text, copies it, flashes `element` and confirms, or reports the failure. */
  copy(item: ListItem, kind: CopyKind, element?: HTMLElement | null, position?: Place): Promise<void>;
  toggleFavorite(id: ListItem['id']): void;
  toggleZaap(item: ListItem): void;
  /** Shows a short notice (unique id "pnj", hidden after 1800 ms), in the language shown while it lasts. */
  notify(text: NoticeText): void;
  /** The sheet's section and draft. */
  sheet(): SheetState;
  /** Opens the sheet on `section` ("look" when none) with an optional draft. */
  openSettings(section?: SheetSection, draft?: Draft | null): void;
  closeSettings(): void;
  /** Replaces the open sheet's draft (null ends it, returning to the section). */
  setDraft(draft: Draft | null): void;
  /** The tile elements shown now, by item id: the copy flash and the launcher's keys and drag find their tiles here. */
  readonly tiles: Map<ListItem['id'], HTMLElement>;
}

export const OverlayContext = createContext<OverlayController>();

/** The overlay controller; only views inside the main view may ask for it. */
export function useUi(): OverlayController {
  const controller = useContext(OverlayContext);
  if (!controller) throw new Error('useUi outside the overlay');
  return controller;
}
