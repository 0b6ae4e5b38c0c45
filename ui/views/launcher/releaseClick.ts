/** How long the click of a release may lag behind it; a busy page can put it in a later task. */
export const RELEASE_CLICK_WAIT_MS = 400;

/**
 * Swallows the click that belongs to a pointer release, whatever element receives it (a drop on
 * another tile or beside the tiles sends it to the grid or further up). With `released`, the release
 * is the one being dispatched now; otherwise the pointer is still down and its next release counts.
 * When no click follows (a release outside the window, a cancelled pointer), nothing stays behind:
 * the watch ends with a new press or key, or after a short wait.
 */
export function swallowReleaseClick(view: Window, released: boolean): void {
  let timer: number | undefined;
  const onClick = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    stop();
  };
  const watchForClick = () => {
    view.addEventListener('click', onClick, true);
    // Any later click comes with a press or a key of its own.
    view.addEventListener('pointerdown', stop, true);
    view.addEventListener('keydown', stop, true);
    timer = view.setTimeout(stop, RELEASE_CLICK_WAIT_MS);
  };
  const onRelease = () => {
    view.removeEventListener('pointerup', onRelease, true);
    view.removeEventListener('pointercancel', stop, true);
    watchForClick();
  };
  function stop() {
    view.removeEventListener('click', onClick, true);
    view.removeEventListener('pointerdown', stop, true);
    view.removeEventListener('keydown', stop, true);
    view.removeEventListener('pointerup', onRelease, true);
    view.removeEventListener('pointercancel', stop, true);
    view.clearTimeout(timer);
  }
  if (released) {
    watchForClick();
  } else {
    view.addEventListener('pointerup', onRelease, true);
    view.addEventListener('pointercancel', stop, true);
  }
}
