import { onCleanup } from 'solid-js';

/**
 * The pointer road of a slider over a native range input: a primary press anywhere on the track
 * focuses the input and moves the value there, and the value follows the pointer until it is
 * released. `setFraction` is told where the pointer stands, 0 at the track's left edge and 1 at
 * its right (beyond the track too, for the caller to clamp). Gives the track's pointerdown handler.
 */
export function createTrackPointer(
  track: () => HTMLElement,
  input: () => HTMLInputElement,
  setFraction: (fraction: number) => void,
): (event: PointerEvent) => void {
  const fromPointer = (clientX: number) => {
    const box = track().getBoundingClientRect();
    setFraction((clientX - box.left) / box.width);
  };
  const onMove = (event: PointerEvent) => fromPointer(event.clientX);
  const stop = () => {
    window.removeEventListener('pointermove', onMove);
    window.removeEventListener('pointerup', stop);
    window.removeEventListener('pointercancel', stop);
  };
  onCleanup(stop);
  return (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    input().focus({ preventScroll: true });
    fromPointer(event.clientX);
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', stop);
    window.addEventListener('pointercancel', stop);
  };
}
