const NO_DRAG_TAGS = new Set(['BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'A', 'LABEL']);

/**
 * Whether a press on `target` may move the window: not when it lands inside a control
 * (button, field, selection box, link, label or role "button") below the bar.
 */
export function isDragSurface(target: Element | null, bar: Element): boolean {
  for (let node = target; node && node !== bar.parentElement; node = node.parentElement) {
    if (NO_DRAG_TAGS.has(node.tagName.toUpperCase()) || node.getAttribute('role') === 'button') return false;
    if (node === bar) return true;
  }
  return false;
}
