import { useId } from 'react';
import { placeShape } from './placeShapes';
import { placeTones } from './placeTones';

interface PlaceIconProps {
  icon: string;
  color: string;
  className?: string;
}

/** A place shape filled with a gradient of the colour's tones, outlined, highlighted and detailed. */
export function PlaceIcon({ icon, color, className }: PlaceIconProps) {
  const shape = placeShape(icon);
  const tones = placeTones(color);
  // Gradient and clip ids must be unique per instance: many icons share one page.
  const uid = useId().replace(/[^a-zA-Z0-9_-]/g, '');
  const fillId = `place-fill-${uid}`;
  const clipId = `place-clip-${uid}`;
  return (
    <svg viewBox="0 0 32 32" className={className} aria-hidden="true" focusable="false" data-icon={icon}>
      <defs>
        <linearGradient id={fillId} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor={tones.light} />
          <stop offset="0.42" stopColor={tones.base} />
          <stop offset="1" stopColor={tones.shade} />
        </linearGradient>
        <clipPath id={clipId}>
          <path d={shape.outline} />
        </clipPath>
      </defs>
      <path
        d={shape.outline}
        fill={`url(#${fillId})`}
        stroke={tones.line}
        strokeWidth={2.6}
        strokeLinejoin="round"
        paintOrder="stroke"
      />
      <ellipse cx="11" cy="8" rx="7" ry="3.2" transform="rotate(-28 11 8)" fill="#ffffff" opacity={0.28}
        clipPath={`url(#${clipId})`} />
      {shape.details.map((detail, i) => (
        <path key={i} d={detail.d} fill="none" stroke={tones.line} strokeWidth={detail.width ?? 1.4}
          strokeLinecap="round" strokeLinejoin="round" opacity={0.85} />
      ))}
    </svg>
  );
}
