import { useState, type CSSProperties, type KeyboardEvent, type PointerEvent } from 'react';
import { Input, Slider, SliderThumb, SliderTrack, Text, TextField } from 'react-aria-components';
import { PALETTE } from '../../settings/document';
import { useI18n } from '../../settings/i18n';
import { hsvToHex, pointToSaturationValue, stepSaturationValue, type Hsv } from './colorMath';
import { enterCode, pickerFromColor, setHsv, syncFromOutside, typeCode, type PickerStep } from './pickerState';

interface ColorPickerProps {
  color: string;
  onChange: (color: string) => void;
}

export function ColorPicker({ color, onChange }: ColorPickerProps) {
  const { t } = useI18n();
  const [picker, setPicker] = useState(() => pickerFromColor(color));
  const [codeError, setCodeError] = useState(false);
  // A colour arriving from outside (a swatch, another draft) replaces what the picker remembers.
  const state = syncFromOutside(picker, color);
  if (state !== picker) {
    setPicker(state);
    setCodeError(false);
  }

  const apply = (step: PickerStep) => {
    setPicker(step.state);
    if (step.report !== null) onChange(step.report);
  };
  const changeHsv = (hsv: Hsv) => apply(setHsv(hsv, color));

  const moveTo = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const { s, v } = pointToSaturationValue(event.clientX - box.left, event.clientY - box.top, box.width, box.height);
    changeHsv({ h: state.hsv.h, s, v });
  };

  const onAreaKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const next = stepSaturationValue(state.hsv, event.key, event.shiftKey);
    if (next === null) return;
    event.preventDefault();
    changeHsv({ h: state.hsv.h, ...next });
  };

  const percent = (fraction: number) => t.percent({ n: Math.round(fraction * 100) });
  const pureHue = hsvToHex({ h: state.hsv.h, s: 1, v: 1 });

  return (
    <fieldset className="color-picker">
      <legend className="pane__label">{t.color}</legend>
      <div
        className="color-picker__area"
        style={{ '--hue': pureHue } as CSSProperties}
        role="slider"
        tabIndex={0}
        aria-label={t.saturationBrightness}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(state.hsv.s * 100)}
        aria-valuetext={t.saturationBrightnessValue({ saturation: percent(state.hsv.s), brightness: percent(state.hsv.v) })}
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
          className="color-picker__thumb"
          style={{ left: `${state.hsv.s * 100}%`, top: `${(1 - state.hsv.v) * 100}%`, background: color }}
        />
      </div>
      <Slider
        className="color-picker__hue"
        aria-label={t.hue}
        minValue={0}
        maxValue={359}
        step={1}
        value={Math.round(state.hsv.h)}
        onChange={(hue) => changeHsv({ ...state.hsv, h: hue })}
      >
        <SliderTrack className="color-picker__hue-track">
          <SliderThumb className="color-picker__hue-thumb" />
        </SliderTrack>
      </Slider>
      <div className="color-picker__swatches">
        {PALETTE.map((swatch) => {
          const on = swatch.color === color;
          return (
            <button
              key={swatch.name}
              type="button"
              className={`color-swatch${on ? ' is-on' : ''}`}
              style={{ background: swatch.color }}
              aria-label={t.colors[swatch.name]}
              title={t.colors[swatch.name]}
              aria-pressed={on}
              onClick={() => onChange(swatch.color)}
            />
          );
        })}
      </div>
      <TextField
        className="color-picker__code"
        aria-label={t.colorCode}
        value={state.code}
        isInvalid={codeError}
        onChange={(text) => {
          const step = typeCode(state, text);
          setCodeError(step.showsError);
          apply(step);
        }}
      >
        <Input
          className="field__input"
          placeholder="#efb504"
          spellCheck={false}
          autoComplete="off"
          onKeyDown={(event) => {
            // Enter also reaches the form, which saves when it can.
            if (event.key === 'Enter') apply(enterCode(state));
          }}
        />
        {codeError && <Text slot="errorMessage" className="field__error">{t.colorCodeError}</Text>}
      </TextField>
    </fieldset>
  );
}
