/** Restarts a tile's flash even when it is still running from the previous copy. */
export function flashElement(element: HTMLElement): void {
  element.classList.remove('is-flashing');
  // Reading layout between removing and adding forces the style to be recomputed, restarting the animation.
  void element.offsetWidth;
  element.classList.add('is-flashing');
}
