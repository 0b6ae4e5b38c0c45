import type { PlaceIcon } from '../../settings/document';
import type { SettingsSection } from '../../settings/messages';
import type { ZaapCoords } from './model';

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

