/** How long the click of a release may lag behind it; a busy page can put it in a later task. */
export const RELEASE_CLICK_WAIT_MS = 400;

/**
 * Swallows the clicks that belong to a pointer release, whatever element receives them (a drop on
 * another tile or beside the tiles sends it to the grid or further up). Besides the browser's click,
 * the component kit clicks a pressed element itself when it saw none of its own (the swallowed one
 * included) a moment later: every click up to the next press or key is the release's. With
 * `released`, the release is the one being dispatched now; otherwise the pointer is still down and
 * its next release counts. When no click follows (a release outside the window, a cancelled
 * pointer), nothing stays behind: the watch ends with a new press or key, or after a short wait.
 */
export function swallowReleaseClick(view: Window, released: boolean): void {
  let timer: number | undefined;
  const onClick = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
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
