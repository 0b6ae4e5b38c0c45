import { createSignal, type Accessor } from 'solid-js';

// The engine marks every focused text field :focus-visible, a click included, so text fields take
// their ring from what brought the focus: a key press (Tab, or Enter on a button that opens them)
// rather than a pointer press.
let keyboardLast = false;
let watching = false;

export const MODIFIER_KEYS: ReadonlySet<string> = new Set(['Shift', 'Control', 'Alt', 'Meta']);

function watchModality(): void {
  if (watching) return;
  watching = true;
  document.addEventListener(
    'keydown',
    (event) => {
      if (!event.ctrlKey && !event.metaKey && !event.altKey && !MODIFIER_KEYS.has(event.key)) keyboardLast = true;
    },
    true,
  );
  document.addEventListener('pointerdown', () => (keyboardLast = false), true);
}

export interface FieldRing {
  /** Whether the field shows its keyboard focus ring. */
  ring: Accessor<boolean>;
  onFocus(): void;
  onBlur(): void;
  /** A press in the field takes the ring away, as a press anywhere else would. */
  onPointerDown(): void;
}

export function createFieldRing(): FieldRing {
  watchModality();
  const [ring, setRing] = createSignal(false);
  return {
    ring,
    onFocus: () => setRing(keyboardLast),
    onBlur: () => setRing(false),
    onPointerDown: () => setRing(false),
  };
}
