import { Match, Switch } from 'solid-js';
import { host } from '../../host';
import type { ListItem } from '../../travel/items';
import { MissingPortrait } from '../icons';
import { PlaceIcon } from './PlaceIcon';
import { faceKindOf, portraitDecoded, type PortraitState } from '../portrait/portraitState';

interface PortraitProps {
  item: Pick<ListItem, 'kind' | 'id' | 'icon' | 'color'>;
  class?: string;
  /** Where the portrait stands; the owner keeps it, so it can restyle (tiles leave their flat form). */
  state: PortraitState;
  setState(state: PortraitState): void;
}

/**
 * An NPC's portrait, the silhouette when it has none, or the place icon of a position or zaap. Until
 * the picture is decoded the silhouette stands in its place and the image loads out of sight, so a
 * slow portrait never leaves a blank box and a failed one never shows the engine's broken-image mark.
 */
export function Portrait(props: PortraitProps) {
  const item = props.item;
  const kind = faceKindOf(item);
  const className = (extra: string) => `${props.class ?? ''} ${extra}`.trim();
  const silhouette = () => <MissingPortrait class={className('portrait portrait--missing')} />;
  if (kind === 'icon') return <PlaceIcon icon={item.icon} color={item.color} class={className('portrait portrait--icon')} />;
  if (kind === 'missing') return silhouette();

  const id = item.id as number;
  const fail = () => props.setState('failed');
  const show = (event: Event) => {
    if (props.state === 'shown') return;
    // Decoded before it is shown, so no frame paints it half drawn.
    (event.currentTarget as HTMLImageElement).decode().then(() => {
      portraitDecoded(id);
      props.setState('shown');
    }, fail);
  };
  return (
    <Switch>
      <Match when={props.state === 'failed'}>{silhouette()}</Match>
      <Match when={props.state !== 'failed'}>
        {props.state === 'waiting' && silhouette()}
        <img
          class={props.state === 'shown' ? className('portrait') : 'portrait portrait--loading'}
          src={host.portraitUrl(id)}
          alt=""
          loading="lazy"
          decoding="async"
          draggable={false}
          onLoad={show}
          onError={fail}
        />
      </Match>
    </Switch>
  );
}

