import { createSignal, createUniqueId } from 'solid-js';
import { HIDDEN_INPUT } from './hiddenInput';
import { createTrackPointer } from './trackPointer';

interface SliderProps {
  class: string;
  label: string;
  labelClass: string;
  trackClass: string;
  thumbClass: string;
  outputClass: string;
  min: number;
  max: number;
  value: number;
  /** Told for every whole step the value passes, while dragged too. */
  onChange(value: number): void;
  /** The value as shown beside the track. */
  output(value: number): string;
}

/**
 * A horizontal slider over a native range input, which gives the keyboard road and what assistive
 * technology hears; the pointer moves the thumb from anywhere on the track.
 */
export function Slider(props: SliderProps) {
  const labelId = createUniqueId();
  const inputId = createUniqueId();
  const [ring, setRing] = createSignal(false);
  let track!: HTMLDivElement;
  let input!: HTMLInputElement;
  const percent = () => ((props.value - props.min) / (props.max - props.min)) * 100;

  const set = (value: number) => {
    const next = Math.min(props.max, Math.max(props.min, Math.round(value)));
    if (next !== props.value) props.onChange(next);
  };
  const onPointerDown = createTrackPointer(
    () => track,
    () => input,
    (fraction) => set(props.min + fraction * (props.max - props.min)),
  );

  return (
    <div class={props.class} role="group" aria-labelledby={labelId}>
      <label class={props.labelClass} id={labelId} for={inputId}>
        {props.label}
      </label>
      <div ref={track} class={props.trackClass} style={{ '--fill': `${percent()}%` }} onPointerDown={onPointerDown}>
        <div
          class={props.thumbClass}
          data-focus-visible={ring() || undefined}
          style={{ position: 'absolute', left: `${percent()}%`, transform: 'translate(-50%, -50%)' }}
        >
          <input
            ref={input}
            id={inputId}
            type="range"
            style={HIDDEN_INPUT}
            aria-labelledby={labelId}
            min={props.min}
            max={props.max}
            step={1}
            value={props.value}
            aria-valuetext={props.output(props.value)}
            onInput={(event) => set(Number(event.currentTarget.value))}
            onFocus={(event) => setRing(event.currentTarget.matches(':focus-visible'))}
            onBlur={() => setRing(false)}
          />
        </div>
      </div>
      <output class={props.outputClass} for={inputId} aria-live="off">
        {props.output(props.value)}
      </output>
    </div>
  );
}
