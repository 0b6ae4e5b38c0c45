import { createSignal, onCleanup, type Accessor } from 'solid-js';
import { ARM_WINDOW_MS, pressConfirm } from '../sheet/confirmDelete';

/** A destructive button's two presses: the first arms it for a while, a press while armed runs the action. */
export function createArming(action: () => void): { armed: Accessor<boolean>; press(): void } {
  const [armedAt, setArmedAt] = createSignal<number | null>(null);
  let timer: ReturnType<typeof setTimeout> | undefined;
  onCleanup(() => clearTimeout(timer));

  return {
    armed: () => armedAt() !== null,
    press() {
      const press = pressConfirm(armedAt(), Date.now());
      clearTimeout(timer);
      setArmedAt(press.armedAt);
      // The window counts from the arming press only.
      if (press.armedAt !== null) timer = setTimeout(() => setArmedAt(null), ARM_WINDOW_MS);
      if (press.runs) action();
    },
  };
}
