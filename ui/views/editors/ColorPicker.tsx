import { createComputed, createSignal, For, on, untrack } from 'solid-js';
import { PALETTE } from '../../settings/document';
import { hsvToHex, pointToSaturationValue, stepSaturationValue, type Hsv } from '../editors/colorMath';
import { enterCode, pickerFromColor, setHsv, syncFromOutside, typeCode, type PickerStep } from '../editors/pickerState';
import { HIDDEN_INPUT } from '../kit/hiddenInput';
import { createTrackPointer } from '../kit/trackPointer';
import { TextField } from '../kit/TextField';
import { useI18n } from '../../settings/i18n';

interface ColorPickerProps {
  color: string;
  onChange(color: string): void;
}

const MAX_HUE = 359;

export function ColorPicker(props: ColorPickerProps) {
  const { t } = useI18n();
  const [state, setState] = createSignal(pickerFromColor(untrack(() => props.color)));
  const [codeError, setCodeError] = createSignal(false);
  // A colour arriving from outside (a swatch, another draft) replaces what the picker remembers.
  createComputed(
    on(
      () => props.color,
      (color) => {
        const next = syncFromOutside(untrack(state), color);
        if (next === untrack(state)) return;
        setState(next);
        setCodeError(false);
      },
      { defer: true },
    ),
  );

  const apply = (step: PickerStep) => {
    setState(step.state);
    if (step.report !== null) props.onChange(step.report);
  };
  const changeHsv = (hsv: Hsv) => apply(setHsv(hsv, props.color));

  const moveTo = (event: PointerEvent) => {
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
    const { s, v } = pointToSaturationValue(event.clientX - box.left, event.clientY - box.top, box.width, box.height);
    changeHsv({ h: state().hsv.h, s, v });
  };
  const onAreaKey = (event: KeyboardEvent) => {
    const next = stepSaturationValue(state().hsv, event.key, event.shiftKey);
    if (next === null) return;
    event.preventDefault();
    changeHsv({ h: state().hsv.h, ...next });
  };

  const percent = (fraction: number) => t().percent({ n: Math.round(fraction * 100) });
  const pureHue = () => hsvToHex({ h: state().hsv.h, s: 1, v: 1 });

  return (
    <fieldset class="color-picker">
      <legend class="pane__label">{t().color}</legend>
      <div
        class="color-picker__area"
        style={{ '--hue': pureHue() }}
        role="slider"
        tabindex="0"
        aria-label={t().saturationBrightness}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(state().hsv.s * 100)}
        aria-valuetext={t().saturationBrightnessValue({ saturation: percent(state().hsv.s), brightness: percent(state().hsv.v) })}
        onPointerDown={(event) => {
          event.currentTarget.setPointerCapture(event.pointerId);
          moveTo(event);
        }}
        onPointerMove={(event) => {
          if (event.currentTarget.hasPointerCapture(event.pointerId)) moveTo(event);
        }}
        onKeyDown={onAreaKey}
      >
        <span
          class="color-picker__thumb"
          style={{ left: `${state().hsv.s * 100}%`, top: `${(1 - state().hsv.v) * 100}%`, background: props.color }}
        />
      </div>
      <HueSlider label={t().hue} hue={Math.round(state().hsv.h)} onChange={(h) => changeHsv({ ...state().hsv, h })} />
      <div class="color-picker__swatches">
        <For each={PALETTE}>
          {(swatch) => {
            const on = () => swatch.color === props.color;
            return (
              <button
                type="button"
                class={`color-swatch${on() ? ' is-on' : ''}`}
                style={{ background: swatch.color }}
                aria-label={t().colors[swatch.name]}
                title={t().colors[swatch.name]}
                aria-pressed={on()}
                onClick={() => props.onChange(swatch.color)}
              />
            );
          }}
        </For>
      </div>
      <TextField
        class="color-picker__code"
        aria-label={t().colorCode}
        value={state().code}
        placeholder="#efb504"
        error={codeError() ? t().colorCodeError : null}
        onInput={(text) => {
          const step = typeCode(state(), text);
          setCodeError(step.showsError);
          apply(step);
        }}
        onKeyDown={(event) => {
          // Enter also reaches the form, which saves when it can.
          if (event.key === 'Enter') apply(enterCode(state()));
        }}
      />
    </fieldset>
  );
}

/**
 * The hue track over a native range input, which gives the keyboard road and what assistive
 * technology hears; the pointer moves the thumb from anywhere on the track.
 */
function HueSlider(props: { label: string; hue: number; onChange(hue: number): void }) {
  const [ring, setRing] = createSignal(false);
  let track!: HTMLDivElement;
  let input!: HTMLInputElement;

  const set = (hue: number) => {
    const next = Math.min(MAX_HUE, Math.max(0, Math.round(hue)));
    if (next !== props.hue) props.onChange(next);
  };
  const onPointerDown = createTrackPointer(
    () => track,
    () => input,
    (fraction) => set(fraction * MAX_HUE),
  );

  return (
    <div class="color-picker__hue" role="group" aria-label={props.label}>
      <div ref={track} class="color-picker__hue-track" onPointerDown={onPointerDown}>
        <div
          class="color-picker__hue-thumb"
          data-focus-visible={ring() || undefined}
          style={{ position: 'absolute', left: `${(props.hue / MAX_HUE) * 100}%`, transform: 'translate(-50%, -50%)' }}
        >
          <input
            ref={input}
            type="range"
            style={HIDDEN_INPUT}
            aria-label={props.label}
            min={0}
            max={MAX_HUE}
            step={1}
            value={props.hue}
            onInput={(event) => set(Number(event.currentTarget.value))}
            onFocus={(event) => setRing(event.currentTarget.matches(':focus-visible'))}
            onBlur={() => setRing(false)}
          />
        </div>
      </div>
    </div>
  );
}
