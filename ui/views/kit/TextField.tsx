import { createUniqueId, onMount, Show } from 'solid-js';
import { createFieldRing } from './fieldRing';

interface TextFieldProps {
  /** The wrapper's look: "field" beside its label, "color-picker__code" on its own. */
  class: string;
  /** The visible label above the input; without it the input takes `aria-label`. */
  label?: string;
  'aria-label'?: string;
  value: string;
  /** Told every edit; the field then shows the owner's value, which may differ (a name cut short). */
  onInput(text: string): void;
  placeholder?: string;
  /** Shown under the input while set, which also marks the field invalid. */
  error?: string | null;
  autofocus?: boolean;
  onKeyDown?(event: KeyboardEvent): void;
}

/** A one-line text field with its label and error, ringed only when the keyboard brought the focus. */
export function TextField(props: TextFieldProps) {
  const labelId = createUniqueId();
  const inputId = createUniqueId();
  const errorId = createUniqueId();
  const focus = createFieldRing();
  let input!: HTMLInputElement;
  onMount(() => {
    if (props.autofocus) input.focus();
  });
  const invalid = () => Boolean(props.error);

  return (
    <div class={props.class} data-invalid={invalid() || undefined}>
      <Show when={props.label}>
        <label class="field__label" id={labelId} for={inputId}>
          {props.label}
        </label>
      </Show>
      <input
        ref={input}
        id={inputId}
        class="field__input"
        type="text"
        value={props.value}
        placeholder={props.placeholder}
        spellcheck={false}
        autocomplete="off"
        aria-label={props['aria-label']}
        aria-labelledby={props.label ? labelId : undefined}
        aria-invalid={invalid() || undefined}
        aria-describedby={invalid() ? errorId : undefined}
        data-focus-visible={focus.ring() || undefined}
        onInput={(event) => {
          const field = event.currentTarget;
          props.onInput(field.value);
          // The owner may keep another text than the one typed: the field shows the owner's.
          if (field.value !== props.value) field.value = props.value;
        }}
        onKeyDown={(event) => props.onKeyDown?.(event)}
        onFocus={focus.onFocus}
        onBlur={focus.onBlur}
        onPointerDown={focus.onPointerDown}
      />
      <Show when={props.error}>
        <span id={errorId} class="field__error">
          {props.error}
        </span>
      </Show>
    </div>
  );
}
