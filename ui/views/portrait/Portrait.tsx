import { useState } from 'react';
import { host } from '../../host';
import type { ListItem } from '../../travel/items';
import { MissingPortrait } from '../icons';
import { PlaceIcon } from './PlaceIcon';

export type FaceKind = 'image' | 'missing' | 'icon';

/** What an item's face shows before any load failure. */
export function faceKindOf(item: Pick<ListItem, 'kind' | 'id'>): FaceKind {
  if (item.kind !== 'npc') return 'icon';
  return typeof item.id === 'number' ? 'image' : 'missing';
}

interface PortraitProps {
  item: Pick<ListItem, 'kind' | 'id' | 'icon' | 'color'>;
  className?: string;
  /** Told once when the image fails, so the owner can restyle (tiles switch to their flat form). */
  onMissing?: () => void;
}

/** An NPC's portrait, the silhouette when it has none, or the place icon of a position or zaap. */
export function Portrait({ item, className = '', onMissing }: PortraitProps) {
  const [failed, setFailed] = useState(false);
  const kind = faceKindOf(item);
  if (kind === 'icon') {
    return <PlaceIcon icon={item.icon} color={item.color} className={`${className} portrait portrait--icon`.trim()} />;
  }
  if (kind === 'missing' || failed) {
    return <MissingPortrait className={`${className} portrait portrait--missing`.trim()} />;
  }
  return (
    <img
      className={`${className} portrait`.trim()}
      src={host.portraitUrl(item.id as number)}
      alt=""
      loading="lazy"
      decoding="async"
      draggable={false}
      onError={() => {
        setFailed(true);
        onMissing?.();
      }}
    />
  );
}
