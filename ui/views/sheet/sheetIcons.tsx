import type { JSX } from 'solid-js';
import { Icon } from '../icons';

/** The sheet draws its icons with a finer line. */
function SheetIcon(props: { children: JSX.Element; 'stroke-width'?: number; class?: string }) {
  return <Icon stroke-width={props['stroke-width'] ?? 1.6} class={props.class ?? 'icon'}>{props.children}</Icon>;
}

export function PaletteIcon() {
  return (
    <SheetIcon>
      <path d="M8 2a6 6 0 1 0 0 12c1 0 1.4-.7 1.1-1.5-.4-.9.2-1.8 1.2-1.8H12a2 2 0 0 0 2-2A6 6 0 0 0 8 2z" />
      <circle cx="5" cy="7" r=".8" fill="currentColor" />
      <circle cx="7.5" cy="4.8" r=".8" fill="currentColor" />
      <circle cx="10.5" cy="5.8" r=".8" fill="currentColor" />
    </SheetIcon>
  );
}

/** The zaap pastille: an arch with a dot. */
export function ZaapPastilleIcon(props: { class?: string }) {
  return (
    <SheetIcon class={props.class}>
      <path d="M3.5 14V8a4.5 4.5 0 0 1 9 0v6" />
      <circle cx="8" cy="9" r="1.3" fill="currentColor" />
    </SheetIcon>
  );
}

/** The pastille within a line of text. */
export function InlineZaapPastilleIcon() {
  return <ZaapPastilleIcon class="inline-icon" />;
}

export function MapPinIcon() {
  return (
    <SheetIcon>
      <path d="M8 14.5s4.5-4.2 4.5-8a4.5 4.5 0 0 0-9 0c0 3.8 4.5 8 4.5 8z" />
      <circle cx="8" cy="6.5" r="1.6" />
    </SheetIcon>
  );
}

export function PeopleIcon() {
  return (
    <SheetIcon>
      <circle cx="6" cy="5.5" r="2.2" />
      <path d="M1.8 13.5c.3-2.5 2-3.8 4.2-3.8s3.9 1.3 4.2 3.8" />
      <circle cx="11.2" cy="6" r="1.8" />
      <path d="M11.5 9.6c1.6.2 2.6 1.4 2.8 3.4" />
    </SheetIcon>
  );
}

export function ChevronLeftIcon() {
  return (
    <SheetIcon stroke-width={2}>
      <path d="M10 3.5L5.5 8l4.5 4.5" />
    </SheetIcon>
  );
}
