import { createSignal, createUniqueId, type JSX } from 'solid-js';
import type { Language } from '../../settings/language';
import { MinusIcon } from '../icons';
import { PlusIcon } from '../header/headerIcons';

/** The step buttons' names, around the field's own name. */
const STEP_NAMES: Record<Language, { decrease(label: string): string; increase(label: string): string }> = {
  fr: { decrease: (label) => `Diminuer ${label}`, increase: (label) => `Augmenter ${label}` },
  en: { decrease: (label) => `Decrease ${label}`, increase: (label) => `Increase ${label}` },
  de: { decrease: (label) => `${label} verringern`, increase: (label) => `${label} erhöhen` },
  es: { decrease: (label) => `Reducir ${label}`, increase: (label) => `Aumentar ${label}` },
};

interface NumberFieldProps {
  label: string;
  lang: Language;
  min: number;
  max: number;
  value: number;
  /** Told the entry when it is committed (Enter, leaving the field) or stepped; NaN for an empty one. */
  onCommit(value: number): void;
}

/**
 * A whole-number field with step buttons. Typing is free until the entry is committed; the field
 * then shows the value the owner kept.
 */
export function NumberField(props: NumberFieldProps) {
  const inputId = createUniqueId();
  const [focusWithin, setFocusWithin] = createSignal(false);
  let input!: HTMLInputElement;

  const commit = () => {
    const text = input.value.trim();
    props.onCommit(text === '' ? Number.NaN : Number(text.replace(',', '.')));
    // The owner may keep the same value: the field shows it again either way.
    input.value = String(props.value);
  };
  const step = (by: number) => {
    props.onCommit(Math.min(props.max, Math.max(props.min, props.value + by)));
    input.value = String(props.value);
  };

  return (
    <div class="number-field">
      <div
        class="number-field__group"
        role="group"
        data-focus-within={focusWithin() || undefined}
        onFocusIn={() => setFocusWithin(true)}
        onFocusOut={() => setFocusWithin(false)}
      >
        <StepButton label={STEP_NAMES[props.lang].decrease(props.label)} controls={inputId} atEnd={props.value <= props.min} onStep={() => step(-1)}>
          <MinusIcon />
        </StepButton>
        <input
          ref={input}
          id={inputId}
          class="number-field__input"
          type="text"
          inputmode="numeric"
          autocomplete="off"
          spellcheck={false}
          aria-label={props.label}
          value={props.value}
          onKeyDown={(event) => {
            if (event.key === 'Enter') commit();
            else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
              event.preventDefault();
              step(event.key === 'ArrowUp' ? 1 : -1);
            }
          }}
          onBlur={commit}
        />
        <StepButton label={STEP_NAMES[props.lang].increase(props.label)} controls={inputId} atEnd={props.value >= props.max} onStep={() => step(1)}>
          <PlusIcon />
        </StepButton>
      </div>
    </div>
  );
}

/** A step button: out of the tab order (the arrow keys step in the field), disabled at its end of the range. */
function StepButton(props: { label: string; controls: string; atEnd: boolean; onStep: () => void; children: JSX.Element }) {
  return (
    <button
      type="button"
      class="number-field__step"
      tabindex="-1"
      aria-label={props.label}
      aria-controls={props.controls}
      disabled={props.atEnd}
      data-disabled={props.atEnd || undefined}
      onClick={() => props.onStep()}
    >
      {props.children}
    </button>
  );
}
