import { createContext, useContext } from 'react';
import type { PlaceIcon } from '../../settings/document';
import type { SettingsSection } from '../../settings/messages';
import type { NoticeText } from '../kit/noticeQueue';
import type { CopyKind, ListItem, Place, ZaapCoords } from './model';

/** Sections of the settings sheet: "look", "zaap", "positions", "profiles". */
export type SheetSection = SettingsSection;

/** Working copy of the own-position editor. */
export interface PositionDraft {
  kind: 'position';
  id: string | null;
  name: string;
  coords: string;
  icon: PlaceIcon;
  color: string;
  zaap: ZaapCoords | null;
  useZaap: boolean;
}

/** Working copy of the NPC correction editor. */
export interface FixDraft {
  kind: 'fix';
  id: number | null;
  query: string;
  coords: string;
  zaap: ZaapCoords | null;
  useZaap: boolean;
}

export type Draft = PositionDraft | FixDraft;

/** What the sheet layer shows: closed when `section` is null. */
export interface SheetState {
  section: SheetSection | null;
  draft: Draft | null;
}

/** The main view's one hub; every view below the overlay reaches these operations through it. */
export interface OverlayController {
  /** Composes the text, copies it, flashes `element` and confirms, or reports the failure. */
  copy(item: ListItem, kind: CopyKind, element?: HTMLElement | null, position?: Place): Promise<void>;
  toggleFavorite(id: ListItem['id']): void;
  toggleZaap(item: ListItem): void;
  chooseZaap(item: ListItem, zaap: ZaapCoords | null): void;
  /** Shows a short notice (unique id "pnj", hidden after 1800 ms), in the language shown while it lasts. */
  notify(text: NoticeText): void;
  /** Opens the sheet on `section` ("look" when none) with an optional draft. */
  openSettings(section?: SheetSection, draft?: Draft | null): void;
  closeSettings(): void;
  /** Replaces the open sheet's draft (null ends it, returning to the section). */
  setDraft(draft: Draft | null): void;
  /** Opens the sheet on "positions" with an editing draft for the item. */
  editItem(item: ListItem): void;
  /** The sheet's section and draft. */
  readonly sheet: SheetState;
  /** The tile element of an item currently shown in the launcher, for the copy flash. */
  tileOf(id: ListItem['id']): HTMLElement | null;
}

export const OverlayContext = createContext<OverlayController | null>(null);

/** The overlay controller; only views inside the main view may ask for it. */
export function useUi(): OverlayController {
  const controller = useContext(OverlayContext);
  if (!controller) throw new Error('useUi outside the overlay');
  return controller;
}
