import type { Draft, SheetSection, SheetState } from '../overlay/sheetState';

/** The sheet's sections, in tab order. */
export const SHEET_SECTIONS: readonly SheetSection[] = ['look', 'zaap', 'positions', 'profiles'];

/** The selected tab shows its text only from this sheet width on. */
export const TAB_TEXT_MIN_WIDTH = 250;
/** Leads, hints and the chat caption hide at this sheet height and below. */
export const HINTS_MAX_HIDDEN_HEIGHT = 300;

export const MIN_OPACITY_PERCENT = 30;
export const MAX_OPACITY_PERCENT = 100;

export type SheetTitleKey = 'settings' | 'editPosition' | 'newPosition' | 'fixAnNpc';

/** The dialog's name, and the bar's title while an editor is open. */
export function sheetTitleKey(draft: Draft | null): SheetTitleKey {
  if (draft === null) return 'settings';
  if (draft.kind === 'fix') return 'fixAnNpc';
  return draft.id === null ? 'newPosition' : 'editPosition';
}

/** Escape in the sheet layer: an open editor is left first, then the sheet itself. */
export function escapeInSheet(sheet: SheetState): 'dropDraft' | 'close' | 'none' {
  if (sheet.section === null) return 'none';
  return sheet.draft === null ? 'close' : 'dropDraft';
}

export interface SheetLayout {
  showsTabText: boolean;
  hidesHints: boolean;
}

export function sheetLayout(width: number, height: number): SheetLayout {
  return { showsTabText: width >= TAB_TEXT_MIN_WIDTH, hidesHints: height <= HINTS_MAX_HIDDEN_HEIGHT };
}

export function opacityPercent(opacity: number): number {
  return Math.round(opacity * 100);
}

/** How far the slider's filled part runs, in per cent of its width. */
export function opacityFill(percent: number): number {
  return ((percent - MIN_OPACITY_PERCENT) / (MAX_OPACITY_PERCENT - MIN_OPACITY_PERCENT)) * 100;
}

/** A committed anti-lag entry as a whole number from 1 to 5; an empty entry keeps the current one. */
export function commitAntiLag(value: number, current: number): number {
  if (!Number.isFinite(value)) return current;
  return Math.min(5, Math.max(1, Math.round(value)));
}

const DIGITS_ONLY = /^[0-9]+$/;

/** Keys made of digits first, in ascending numeric order; any other key after them in stored order. */
export function orderRecordKeys(keys: readonly string[]): string[] {
  const numeric = keys.filter((key) => DIGITS_ONLY.test(key)).sort((a, b) => Number(a) - Number(b));
  const others = keys.filter((key) => !DIGITS_ONLY.test(key));
  return [...numeric, ...others];
}

/** The NPCs of the corrections group: every `fixes` key, then every `zaapFor` key not yet listed. */
export function correctionKeys(fixes: Readonly<Record<string, unknown>>, zaapFor: Readonly<Record<string, unknown>>): string[] {
  const fixed = orderRecordKeys(Object.keys(fixes));
  const listed = new Set(fixed);
  return [...fixed, ...orderRecordKeys(Object.keys(zaapFor).filter((key) => !listed.has(key)))];
}

/** Whether some item other than an own position has its own zaap tick (the reset button's rule). */
export function hasItemZaapChoices(zaapOn: Readonly<Record<string, unknown>>, customIds: readonly string[]): boolean {
  const customs = new Set(customIds);
  return Object.keys(zaapOn).some((key) => !customs.has(key));
}
