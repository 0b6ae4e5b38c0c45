import { useState, type SyntheticEvent } from 'react';
import { host } from '../../host';
import type { ListItem } from '../../travel/items';
import { MissingPortrait } from '../icons';
import { PlaceIcon } from './PlaceIcon';
import { faceKindOf, initialPortraitState, portraitDecoded } from './portraitState';

interface PortraitProps {
  item: Pick<ListItem, 'kind' | 'id' | 'icon' | 'color'>;
  className?: string;
  /** Told once when the picture is decoded and shown, so the owner can restyle (tiles leave their flat form). */
  onShown?: () => void;
  /** Told once when the image fails. */
  onMissing?: () => void;
}

/**
 * An NPC's portrait, the silhouette when it has none, or the place icon of a position or zaap. Until
 * the picture is decoded the silhouette stands in its place and the image loads out of sight, so a
 * slow portrait never leaves a blank box and a failed one never shows the engine's broken-image mark.
 */
export function Portrait({ item, className = '', onShown, onMissing }: PortraitProps) {
  const [state, setState] = useState(() => initialPortraitState(item));
  const kind = faceKindOf(item);
  if (kind === 'icon') {
    return <PlaceIcon icon={item.icon} color={item.color} className={`${className} portrait portrait--icon`.trim()} />;
  }
  const silhouette = <MissingPortrait className={`${className} portrait portrait--missing`.trim()} />;
  if (kind === 'missing' || state === 'failed') return silhouette;

  const id = item.id as number;
  const fail = () => {
    setState('failed');
    onMissing?.();
  };
  const show = (event: SyntheticEvent<HTMLImageElement>) => {
    if (state === 'shown') return;
    // Decoded before it is shown, so no frame paints it half drawn.
    event.currentTarget.decode().then(
      () => {
        portraitDecoded(id);
        setState('shown');
        onShown?.();
      },
      fail,
    );
  };
  return (
    <>
      {state === 'waiting' && silhouette}
      <img
        className={state === 'shown' ? `${className} portrait`.trim() : 'portrait portrait--loading'}
        src={host.portraitUrl(id)}
        alt=""
        loading="lazy"
        decoding="async"
        draggable={false}
        onLoad={show}
        onError={fail}
      />
    </>
  );
}
