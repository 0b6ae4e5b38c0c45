import { createComputed, createEffect, createMemo, createSignal, createUniqueId, For, on, onCleanup, Show, type JSX } from 'solid-js';
import { Portal } from 'solid-js/web';
import { fold } from '../../gamedata/text';
import type { Language } from '../../settings/language';
import { createFieldRing } from './fieldRing';

export interface ComboOption {
  key: string;
  /** What the field shows once the option is chosen, and what typing is matched against. */
  label: string;
}

export interface ComboSection<O extends ComboOption> {
  /** Null for a section drawn without a title. */
  title: string | null;
  options: readonly O[];
}

/** The look of each part, by class. */
export interface ComboClasses {
  popover: string;
  list: string;
  section: string;
  title: string;
  option: string;
}

/** The button's name: it opens the list of suggestions. */
const BUTTON_NAMES: Record<Language, string> = {
  fr: 'Afficher les suggestions',
  en: 'Show suggestions',
  de: 'Empfehlungen anzeigen',
  es: 'Mostrar sugerencias',
};

const GAP = 4;

interface ComboBoxProps<O extends ComboOption> {
  class: string;
  classes: ComboClasses;
  label: string;
  lang: Language;
  placeholder: string;
  sections: readonly ComboSection<O>[];
  /** The chosen option's key; null shows an empty field. */
  selectedKey: string | null;
  disabled: boolean;
  /** A line under the field, which it is described by. */
  description?: string;
  /** Told a chosen option that differs from the one chosen before. */
  onSelect(key: string): void;
  /** The button's face. */
  buttonIcon: JSX.Element;
  /** An option's face. */
  renderOption(option: O): JSX.Element;
}

/**
 * A text field that filters a list of options in sections, opened when the field takes the focus,
 * by the arrows or by its button. The focus stays in the field; the arrows move an active option
 * that the field points to, Enter chooses it, Escape closes the list.
 */
export function ComboBox<O extends ComboOption>(props: ComboBoxProps<O>) {
  const labelId = createUniqueId();
  const inputId = createUniqueId();
  const buttonId = createUniqueId();
  const listId = createUniqueId();
  const descriptionId = createUniqueId();
  const focusRing = createFieldRing();
  let input!: HTMLInputElement;
  let control!: HTMLDivElement;

  const all = () => props.sections.flatMap((section) => section.options);
  const chosenLabel = () => all().find((option) => option.key === props.selectedKey)?.label ?? '';
  const [text, setText] = createSignal('');
  // A choice made here or by the owner shows in the field.
  createComputed(on(chosenLabel, (label) => setText(label)));

  const [open, setOpen] = createSignal(false);
  // Opened by the focus, an arrow or the button, the list shows every option; typing filters it.
  const [filtering, setFiltering] = createSignal(false);
  const [active, setActive] = createSignal<string | null>(null);

  const shownSections = createMemo(() => {
    if (!filtering()) return props.sections.filter((section) => section.options.length > 0);
    const typed = fold(text());
    return props.sections
      .map((section) => ({ ...section, options: section.options.filter((option) => fold(option.label).includes(typed)) }))
      .filter((section) => section.options.length > 0);
  });
  const shownOptions = createMemo(() => shownSections().flatMap((section) => section.options));
  const listShown = () => open() && shownOptions().length > 0;
  const optionId = (index: number) => `${listId}-${index}`;
  const activeIndex = () => shownOptions().findIndex((option) => option.key === active());

  const openAll = (activeAt: 'first' | 'last' | null) => {
    if (props.disabled) return;
    setFiltering(false);
    setOpen(true);
    const options = shownOptions();
    setActive(activeAt === 'first' ? (options[0]?.key ?? null) : activeAt === 'last' ? (options.at(-1)?.key ?? null) : null);
  };
  /** Closes the list; the field shows the chosen option's label again. */
  const close = () => {
    setOpen(false);
    setFiltering(false);
    setActive(null);
    setText(chosenLabel());
    input.value = chosenLabel();
  };
  const choose = (key: string) => {
    const changed = key !== props.selectedKey;
    if (changed) props.onSelect(key);
    close();
  };
  const move = (by: number) => {
    const options = shownOptions();
    const index = Math.min(Math.max(activeIndex() + by, 0), options.length - 1);
    setActive(options[index]?.key ?? null);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const down = event.key === 'ArrowDown';
      if (!listShown()) openAll(down ? 'first' : 'last');
      else if (activeIndex() < 0) setActive((down ? shownOptions()[0] : shownOptions().at(-1))?.key ?? null);
      else move(down ? 1 : -1);
    } else if (event.key === 'Enter') {
      // Closed, the field leaves Enter to its form.
      if (!open()) return;
      event.preventDefault();
      const key = active();
      if (key !== null) choose(key);
      else close();
    } else if (event.key === 'Escape') {
      // Closes the list, or takes back what was typed; with nothing of its own to undo, the Escape goes on.
      if (!open() && text() === chosenLabel()) return;
      event.preventDefault();
      event.stopPropagation();
      close();
    } else if (event.key === 'Tab') {
      if (open()) close();
    }
  };

  // Scrolling what holds the field would leave the list behind: it closes instead.
  const onScroll = (event: Event) => {
    if (event.target instanceof Node && event.target.contains(input)) close();
  };
  document.addEventListener('scroll', onScroll, true);
  onCleanup(() => document.removeEventListener('scroll', onScroll, true));

  createEffect(() => {
    const index = activeIndex();
    if (index >= 0 && listShown()) document.getElementById(optionId(index))?.scrollIntoView({ block: 'nearest' });
  });

  return (
    <div class={props.class} data-disabled={props.disabled || undefined}>
      <label class="field__label" id={labelId} for={inputId}>
        {props.label}
      </label>
      <div ref={control} class="field__control">
        <input
          ref={input}
          id={inputId}
          class="field__input"
          type="text"
          role="combobox"
          value={text()}
          placeholder={props.placeholder}
          spellcheck={false}
          autocomplete="off"
          disabled={props.disabled}
          data-disabled={props.disabled || undefined}
          aria-labelledby={labelId}
          aria-autocomplete="list"
          aria-expanded={listShown()}
          aria-controls={listShown() ? listId : undefined}
          aria-activedescendant={listShown() && activeIndex() >= 0 ? optionId(activeIndex()) : undefined}
          aria-describedby={props.description ? descriptionId : undefined}
          data-focus-visible={focusRing.ring() || undefined}
          onInput={(event) => {
            setText(event.currentTarget.value);
            setFiltering(true);
            setActive(null);
            setOpen(true);
          }}
          onKeyDown={onKeyDown}
          onFocus={() => {
            focusRing.onFocus();
            if (!open()) openAll(null);
          }}
          onBlur={() => {
            focusRing.onBlur();
            if (open()) close();
          }}
          onPointerDown={focusRing.onPointerDown}
        />
        <button
          id={buttonId}
          type="button"
          class="field__button"
          tabindex="-1"
          disabled={props.disabled}
          data-disabled={props.disabled || undefined}
          aria-label={BUTTON_NAMES[props.lang]}
          aria-labelledby={`${buttonId} ${labelId}`}
          aria-haspopup="listbox"
          aria-expanded={listShown()}
          // The focus stays in the field.
          onPointerDown={(event) => event.preventDefault()}
          onClick={() => {
            if (open()) {
              close();
              return;
            }
            openAll(null);
            input.focus();
          }}
        >
          {props.buttonIcon}
        </button>
      </div>
      <Show when={props.description}>
        <span id={descriptionId} class="field__description">
          {props.description}
        </span>
      </Show>
      <Show when={listShown()}>
        <Portal mount={control.closest('[role="dialog"]') ?? document.body}>
          <OptionList
            anchor={control}
            classes={props.classes}
            listId={listId}
            labelId={labelId}
            sections={shownSections()}
            optionId={(option) => optionId(shownOptions().indexOf(option))}
            selectedKey={props.selectedKey}
            active={active()}
            onActive={setActive}
            onChoose={choose}
            renderOption={props.renderOption}
          />
        </Portal>
      </Show>
    </div>
  );
}

interface OptionListProps<O extends ComboOption> {
  anchor: HTMLElement;
  classes: ComboClasses;
  listId: string;
  labelId: string;
  sections: readonly ComboSection<O>[];
  optionId(option: O): string;
  selectedKey: string | null;
  active: string | null;
  onActive(key: string): void;
  onChoose(key: string): void;
  renderOption(option: O): JSX.Element;
}

function OptionList<O extends ComboOption>(props: OptionListProps<O>) {
  const box = props.anchor.getBoundingClientRect();
  const room = Math.max(0, window.innerHeight - box.bottom - 2 * GAP);
  return (
    <div
      class={props.classes.popover}
      style={{
        position: 'fixed',
        left: `${box.left}px`,
        top: `${box.bottom + GAP}px`,
        'max-height': `min(220px, ${room}px)`,
        '--trigger-width': `${box.width}px`,
        'z-index': 10,
      }}
      // A press on the list keeps the focus in the field.
      onPointerDown={(event) => event.preventDefault()}
      onMouseDown={(event) => event.preventDefault()}
    >
      {/* Focusable, so the scrolling list can be reached by assistive technology; a press never focuses it. */}
      <div id={props.listId} role="listbox" tabindex="-1" class={props.classes.list} aria-labelledby={props.labelId}>
        <For each={props.sections}>
          {(section) => {
            const titleId = createUniqueId();
            return (
              <section class={props.classes.section} role="group" aria-labelledby={section.title === null ? undefined : titleId}>
                <Show when={section.title !== null}>
                  {/* The group takes its name from the title, which assistive technology reads only as that name. */}
                  <header id={titleId} role="presentation" class={props.classes.title}>
                    {section.title}
                  </header>
                </Show>
                <For each={section.options}>
                  {(option) => (
                    <div
                      id={props.optionId(option)}
                      role="option"
                      class={props.classes.option}
                      aria-selected={option.key === props.selectedKey}
                      data-selected={option.key === props.selectedKey || undefined}
                      data-focused={option.key === props.active || undefined}
                      onPointerMove={() => {
                        if (props.active !== option.key) props.onActive(option.key);
                      }}
                      onClick={() => props.onChoose(option.key)}
                    >
                      {props.renderOption(option)}
                    </div>
                  )}
                </For>
              </section>
            );
          }}
        </For>
      </div>
    </div>
  );
}
