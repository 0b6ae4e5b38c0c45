const NO_DRAG_TAGS = new Set(['BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'A', 'LABEL']);
// A dialog opened from the bar (the profile switcher's panel) sits inside it in the document but is
// not its surface: its empty areas and its scroll bar belong to the panel.
const NO_DRAG_ROLES = new Set(['button', 'dialog']);

/**
 * Whether a press on `target` may move the window: only on the bar's own surface, not inside a
 * control (button, field, selection box, link, label or role "button") nor a dialog below the bar.
 */
export function isDragSurface(target: Element | null, bar: Element): boolean {
  for (let node = target; node && node !== bar.parentElement; node = node.parentElement) {
    if (node === bar) return true;
    if (NO_DRAG_TAGS.has(node.tagName.toUpperCase()) || NO_DRAG_ROLES.has(node.getAttribute('role') ?? '')) return false;
  }
  return false;
}
