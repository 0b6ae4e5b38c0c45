import { createSignal, type JSX } from 'solid-js';
import { HIDDEN_INPUT } from './hiddenInput';

/** An on/off switch over a native checkbox; the label's text names it. */
export function Switch(props: { class: string; checked: boolean; onChange(on: boolean): void; children: JSX.Element }) {
  const [ring, setRing] = createSignal(false);
  return (
    <label class={props.class} data-selected={props.checked || undefined} data-focus-visible={ring() || undefined}>
      <input
        type="checkbox"
        role="switch"
        style={HIDDEN_INPUT}
        checked={props.checked}
        onChange={(event) => props.onChange(event.currentTarget.checked)}
        onFocus={(event) => setRing(event.currentTarget.matches(':focus-visible'))}
        onBlur={() => setRing(false)}
      />
      {props.children}
    </label>
  );
}
