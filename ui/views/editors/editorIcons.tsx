import { Icon } from '../icons';

export function ChevronDownIcon() {
  return (
    <Icon stroke-linecap="butt" stroke-linejoin="miter">
      <path d="M4 6l4 4 4-4" />
    </Icon>
  );
}

/** Drawn with the sheet's finer line. */
export function UndoIcon() {
  return (
    <Icon stroke-width={1.6}>
      <path d="M5.5 3.5L2.5 6.5l3 3" />
      <path d="M2.5 6.5h7a4 4 0 0 1 0 8H6" />
    </Icon>
  );
}
