import { createUniqueId, For } from 'solid-js';
import { placeShape } from '../portrait/placeShapes';
import { placeTones } from '../portrait/placeTones';

interface PlaceIconProps {
  icon: string;
  color: string;
  class?: string;
}

/** A place shape filled with a gradient of the colour's tones, outlined, highlighted and detailed. */
export function PlaceIcon(props: PlaceIconProps) {
  const shape = () => placeShape(props.icon);
  const tones = () => placeTones(props.color);
  // Gradient and clip ids must be unique per instance: many icons share one page.
  const uid = createUniqueId().replace(/[^a-zA-Z0-9_-]/g, '');
  const fillId = `place-fill-${uid}`;
  const clipId = `place-clip-${uid}`;
  return (
    <svg viewBox="0 0 32 32" class={props.class} aria-hidden="true" focusable="false" data-icon={props.icon}>
      <defs>
        <linearGradient id={fillId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stop-color={tones().light} />
          <stop offset="0.42" stop-color={tones().base} />
          <stop offset="1" stop-color={tones().shade} />
        </linearGradient>
        <clipPath id={clipId}>
          <path d={shape().outline} />
        </clipPath>
      </defs>
      <path d={shape().outline} fill={`url(#${fillId})`} stroke={tones().line} stroke-width={2.6} stroke-linejoin="round" paint-order="stroke" />
      <ellipse cx="11" cy="8" rx="7" ry="3.2" transform="rotate(-28 11 8)" fill="#ffffff" opacity={0.28} clip-path={`url(#${clipId})`} />
      <For each={shape().details}>
        {(detail) => (
          <path d={detail.d} fill="none" stroke={tones().line} stroke-width={detail.width ?? 1.4} stroke-linecap="round" stroke-linejoin="round" opacity={0.85} />
        )}
      </For>
    </svg>
  );
}
