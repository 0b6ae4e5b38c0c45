import { isArrowKey, type ArrowKey } from './spatial';

export type SearchKeyAction =
  | { type: 'move'; key: ArrowKey }
  | { type: 'copy'; index: number; kind: 'go' | 'name' }
  | { type: 'clear' }
  | { type: 'digit'; index: number; copy: boolean }
  | { type: 'options'; index: number };

export interface SearchKeyContext {
  query: string;
  selected: number;
  shownCount: number;
  favoriteCount: number;
}

export interface KeyPress {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/** What a key pressed in the search field does; null leaves it to the field. */
export function searchKeyAction(press: KeyPress, context: SearchKeyContext): SearchKeyAction | null {
  if (isArrowKey(press.key)) return { type: 'move', key: press.key };
  if (press.key === 'Enter') {
    if (context.selected < 0 || context.selected >= context.shownCount) return null;
    return { type: 'copy', index: context.selected, kind: press.shiftKey ? 'name' : 'go' };
  }
  if (press.key === 'ContextMenu' || (press.key === 'F10' && press.shiftKey)) {
    return context.selected < context.shownCount ? { type: 'options', index: context.selected } : null;
  }
  if (press.key === 'Escape') return context.query === '' ? null : { type: 'clear' };
  if (/^[1-9]$/.test(press.key) && context.query === '' && !press.ctrlKey && !press.altKey && !press.metaKey) {
    const index = Number(press.key) - 1;
    return { type: 'digit', index, copy: index < context.favoriteCount };
  }
  return null;
}

/** Ctrl+F, the letter in either case, from anywhere in the page. */
export function isFindShortcut(press: KeyPress): boolean {
  return press.ctrlKey && !press.altKey && !press.metaKey && press.key.toLowerCase() === 'f';
}
