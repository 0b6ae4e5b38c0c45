import { For, type JSX } from 'solid-js';

export type IconProps = JSX.SvgSVGAttributes<SVGSVGElement>;

/** A line icon on a 16-unit grid, sized to the text and drawn in its colour; props override the defaults. */
export function Icon(props: IconProps) {
  return (
    <svg viewBox="0 0 16 16" width="1em" height="1em" fill="none" stroke="currentColor" stroke-width={2}
      stroke-linecap="round" stroke-linejoin="round" aria-hidden="true" focusable="false" class="icon" {...props} />
  );
}

export function CrossIcon() {
  return <Icon><path d="M4 4l8 8M12 4l-8 8" /></Icon>;
}

export function MinusIcon() {
  return <Icon><path d="M3.5 8h9" /></Icon>;
}

export function GearIcon() {
  return (
    <Icon>
      <circle cx="8" cy="8" r="2.2" />
      <path d="M8 1.8v1.7M8 12.5v1.7M1.8 8h1.7M12.5 8h1.7M3.6 3.6l1.2 1.2M11.2 11.2l1.2 1.2M3.6 12.4l1.2-1.2M11.2 4.8l1.2-1.2" />
    </Icon>
  );
}

export function BustIcon() {
  return (
    <Icon>
      <circle cx="8" cy="5.4" r="2.6" />
      <path d="M2.8 14c.4-3 2.6-4.6 5.2-4.6s4.8 1.6 5.2 4.6" />
    </Icon>
  );
}

const STAR = 'M8 1.8l1.9 3.9 4.3.6-3.1 3 .7 4.3L8 11.6l-3.8 2 .7-4.3-3.1-3 4.3-.6z';

export function StarIcon(props: { filled: boolean }) {
  return <Icon stroke-width={1.5}><path d={STAR} fill={props.filled ? 'currentColor' : 'none'} /></Icon>;
}

const GRIP_DOTS = [4, 8, 12].flatMap((y) => [5.5, 10.5].map((x) => ({ x, y })));

export function GripIcon() {
  return (
    <Icon stroke="none" fill="currentColor">
      <For each={GRIP_DOTS}>{(dot) => <circle cx={dot.x} cy={dot.y} r="1.3" />}</For>
    </Icon>
  );
}

/** The zaap arch. */
export function ZaapArchIcon() {
  return (
    <Icon stroke-width={1.6}>
      <path d="M3 14V8a5 5 0 0 1 10 0v6M1.8 14h12.4" />
      <path d="M6 14V9a2 2 0 0 1 4 0v5" />
    </Icon>
  );
}

/** The overlay's mark: a map pin holding a compass star, one filled path. */
export function LogoMark(props: { class?: string }) {
  return (
    <svg viewBox="0 0 1024 1024" aria-hidden="true" focusable="false" class={props.class}>
      <path
        fill="currentColor"
        fill-rule="evenodd"
        d="M512 64C323 64 176 207 176 390c0 236 271 497 318 541a26 26 0 0 0 36 0c47-44 318-305 318-541C848 207 701 64 512 64zm0 130l48 148 148 48-148 48-48 148-48-148-148-48 148-48z"
      />
    </svg>
  );
}

/** Head and shoulders, drawn when an NPC has no portrait. */
export function MissingPortrait(props: { class?: string }) {
  return (
    <svg viewBox="0 0 64 64" class={props.class} aria-hidden="true" focusable="false">
      <path
        fill="currentColor"
        d="M32 8c-7.2 0-12.5 5.8-12.5 13.4 0 8.4 5.5 15.6 12.5 15.6s12.5-7.2 12.5-15.6C44.5 13.8 39.2 8 32 8zM14 60c0-11 7.8-18.6 18-18.6S50 49 50 60z"
      />
    </svg>
  );
}
