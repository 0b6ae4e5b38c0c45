import { createSignal } from 'solid-js';
import type { ListItem } from '../../travel/items';
import { initialPortraitState } from '../portrait/portraitState';
import { Portrait } from '../portrait/Portrait';

/** The face at the start of a sheet row, keeping its own loading state. */
export function RowPortrait(props: { item: ListItem }) {
  const [state, setState] = createSignal(initialPortraitState(props.item));
  return <Portrait item={props.item} class="row__portrait" state={state()} setState={setState} />;
}
