// Tab inside the overlay's window. The window holds the page and nothing else, so where a browser
// tab would pass the focus on to its own controls, the cycle goes round the page instead of
// resting on the page's body for one stop.

const CANDIDATES = 'a[href], button, input, select, textarea, [tabindex], [contenteditable="true"]';

/** Whether Tab reaches the element: focusable, in the tab order, shown, not disabled, not inert. */
function isTabStop(element: HTMLElement): boolean {
  if (element.tabIndex < 0 || element.closest('[inert]')) return false;
  if ((element as HTMLButtonElement).disabled) return false;
  if (element.getClientRects().length === 0 || getComputedStyle(element).visibility !== 'visible') return false;
  if (element instanceof HTMLInputElement && element.type === 'radio' && !element.checked) {
    // Of a group with a checked radio, only that one is a stop.
    const group = element.form?.elements ?? element.ownerDocument.querySelectorAll('input[type="radio"]');
    return ![...group].some((other) => other instanceof HTMLInputElement && other.type === 'radio' && other.name === element.name && other.checked);
  }
  return true;
}

/** The document's tab stops, in document order. */
export function tabStops(document: Document): HTMLElement[] {
  return [...document.querySelectorAll<HTMLElement>(CANDIDATES)].filter(isTabStop);
}

/**
 * The stop Tab (or Shift+Tab, `backwards`) should go to instead of leaving the page, or null when the
 * browser's own move stays in the page. From the body (nothing focused) it starts at the first stop
 * (the last one backwards); past the last stop (before the first one backwards) it goes round.
 */
export function stopAfterPageEdge<T extends Node>(stops: readonly T[], active: Node | null, backwards: boolean): T | null {
  if (stops.length === 0) return null;
  const edge = backwards ? stops[stops.length - 1] : stops[0];
  if (active === null) return edge;
  const ahead = stops.some((stop) =>
    backwards
      ? stop.compareDocumentPosition(active) & Node.DOCUMENT_POSITION_FOLLOWING
      : active.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING,
  );
  return ahead ? null : edge;
}

/**
 * Keeps Tab going round the page, for the life of the view. It listens last (on the window, as the
 * key bubbles out): a layer that keeps the focus inside itself has handled the key by then.
 */
export function keepTabInPage(view: Window): () => void {
  const document = view.document;
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Tab' || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
    const focused = document.activeElement;
    const active = focused === null || focused === document.body || focused === document.documentElement ? null : focused;
    const target = stopAfterPageEdge(tabStops(document), active, event.shiftKey);
    if (!target) return;
    event.preventDefault();
    target.focus();
  };
  view.addEventListener('keydown', onKeyDown);
  return () => view.removeEventListener('keydown', onKeyDown);
}
