import { createSignal, createUniqueId, For, onCleanup, onMount, Show } from 'solid-js';
import { Portal } from 'solid-js/web';

export interface SelectOption {
  key: string;
  label: string;
}

interface SelectProps {
  class: string;
  'aria-label': string;
  options: readonly SelectOption[];
  selectedKey: string;
  onSelect(key: string): void;
}

const GAP = 4;

/**
 * A button naming the chosen option and, while open, a list box of the options under it. The list
 * is laid over the overlay itself, so no scrolling box clips it and no inert layer reaches it.
 */
export function Select(props: SelectProps) {
  const valueId = createUniqueId();
  const buttonId = createUniqueId();
  const [open, setOpen] = createSignal(false);
  let button!: HTMLButtonElement;
  const chosen = () => props.options.find((option) => option.key === props.selectedKey);

  const close = () => {
    setOpen(false);
    button.focus();
  };
  const choose = (key: string) => {
    close();
    if (key !== props.selectedKey) props.onSelect(key);
  };

  return (
    <div class={props.class}>
      <button
        ref={button}
        id={buttonId}
        type="button"
        class="field__select"
        aria-label={props['aria-label']}
        aria-labelledby={`${valueId} ${buttonId}`}
        aria-haspopup="listbox"
        aria-expanded={open()}
        onClick={() => setOpen(!open())}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
            event.preventDefault();
            setOpen(true);
          }
        }}
      >
        <span id={valueId}>{chosen()?.label}</span>
      </button>
      <Show when={open()}>
        {/* Inside the dialog the list belongs to, so it is part of it for assistive technology. */}
        <Portal mount={button.closest('[role="dialog"]') ?? button.closest('.overlay') ?? document.body}>
          <OptionList
            anchor={button}
            label={props['aria-label']}
            options={props.options}
            selectedKey={props.selectedKey}
            onChoose={choose}
            onDismiss={close}
            onOutside={() => setOpen(false)}
          />
        </Portal>
      </Show>
    </div>
  );
}

interface OptionListProps {
  anchor: HTMLElement;
  label: string;
  options: readonly SelectOption[];
  selectedKey: string;
  onChoose(key: string): void;
  onDismiss(): void;
  onOutside(): void;
}

function OptionList(props: OptionListProps) {
  const box = props.anchor.getBoundingClientRect();
  const [focused, setFocused] = createSignal(Math.max(0, props.options.findIndex((option) => option.key === props.selectedKey)));
  let list!: HTMLDivElement;
  const items: HTMLElement[] = [];

  const focusAt = (index: number) => {
    const next = Math.min(Math.max(index, 0), props.options.length - 1);
    setFocused(next);
    items[next]?.focus();
  };
  onMount(() => focusAt(focused()));

  const onPointerDown = (event: PointerEvent) => {
    if (!list.contains(event.target as Node) && !props.anchor.contains(event.target as Node)) props.onOutside();
  };
  document.addEventListener('pointerdown', onPointerDown, true);
  onCleanup(() => document.removeEventListener('pointerdown', onPointerDown, true));

  const onKeyDown = (event: KeyboardEvent) => {
    const moves: Record<string, () => number> = {
      ArrowDown: () => focused() + 1,
      ArrowUp: () => focused() - 1,
      Home: () => 0,
      End: () => props.options.length - 1,
    };
    const move = moves[event.key];
    if (move) {
      event.preventDefault();
      focusAt(move());
    } else if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      props.onChoose(props.options[focused()]!.key);
    } else if (event.key === 'Escape') {
      // Closes the list only: the sheet beneath stays open.
      event.preventDefault();
      event.stopPropagation();
      props.onDismiss();
    } else if (event.key === 'Tab') {
      event.preventDefault();
      props.onDismiss();
    }
  };

  return (
    <div
      class="select-popover"
      style={{ position: 'fixed', left: `${box.left}px`, top: `${box.bottom + GAP}px`, '--trigger-width': `${box.width}px`, 'z-index': 10 }}
    >
      <div ref={list} role="listbox" class="select-list" aria-label={props.label} onKeyDown={onKeyDown}>
        <For each={props.options}>
          {(option, index) => (
            <div
              ref={(element) => (items[index()] = element)}
              role="option"
              class="select-option"
              tabindex="-1"
              aria-selected={option.key === props.selectedKey}
              data-selected={option.key === props.selectedKey || undefined}
              data-focused={focused() === index() || undefined}
              onPointerEnter={() => focusAt(index())}
              onClick={() => props.onChoose(option.key)}
            >
              {option.label}
            </div>
          )}
        </For>
      </div>
    </div>
  );
}
