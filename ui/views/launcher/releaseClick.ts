/**
 * Swallows the click that belongs to a pointer release, whatever element receives it (a drop on
 * another tile or beside the tiles sends it to the grid or further up). With `released`, the release
 * is the one being dispatched now; otherwise the pointer is still down and its next release counts.
 * When no click follows (a release outside the window, a cancelled pointer), nothing stays behind.
 */
export function swallowReleaseClick(view: Window, released: boolean): void {
  let timer: number | undefined;
  const onClick = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
    stop();
  };
  const watchThisTask = () => {
    view.addEventListener('click', onClick, true);
    // The browser dispatches pointer up, mouse up and click in one task: a later task means no click came.
    timer = view.setTimeout(stop, 0);
  };
  const onRelease = () => {
    view.removeEventListener('pointerup', onRelease, true);
    view.removeEventListener('pointercancel', stop, true);
    watchThisTask();
  };
  function stop() {
    view.removeEventListener('click', onClick, true);
    view.removeEventListener('pointerup', onRelease, true);
    view.removeEventListener('pointercancel', stop, true);
    view.clearTimeout(timer);
  }
  if (released) {
    watchThisTask();
  } else {
    view.addEventListener('pointerup', onRelease, true);
    view.addEventListener('pointercancel', stop, true);
  }
}
