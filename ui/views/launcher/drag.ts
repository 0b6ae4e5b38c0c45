/** Pointer travel, in pixels, before a press on a favourite becomes a drag. */
export const DRAG_THRESHOLD = 6;

/** A press on a favourite that may become a drag. */
export interface DragGesture {
  start: number;
  hovered: number;
  originX: number;
  originY: number;
  /** Whether the pointer has travelled past the threshold. */
  moving: boolean;
}

export function pressTile(start: number, x: number, y: number): DragGesture {
  return { start, hovered: start, originX: x, originY: y, moving: false };
}

/** Follows the pointer; `over` is the tile under it (null over no tile keeps the last one). */
export function movePointer(gesture: DragGesture, x: number, y: number, over: number | null): DragGesture {
  const moving = gesture.moving || Math.hypot(x - gesture.originX, y - gesture.originY) >= DRAG_THRESHOLD;
  if (!moving) return gesture;
  const hovered = over ?? gesture.hovered;
  if (moving === gesture.moving && hovered === gesture.hovered) return gesture;
  return { ...gesture, moving, hovered };
}

export interface DragEnd {
  /** Whether the click that follows must be swallowed. */
  swallowClick: boolean;
  /** The reorder to apply (start index onto hovered index), if any. */
  move: { from: number; to: number } | null;
}

/** Ends the gesture: committed on release, dropped on cancel or Escape. */
export function endDrag(gesture: DragGesture, commit: boolean): DragEnd {
  if (!gesture.moving) return { swallowClick: false, move: null };
  const move = commit && gesture.hovered !== gesture.start ? { from: gesture.start, to: gesture.hovered } : null;
  return { swallowClick: true, move };
}

/** The favourites as the grid shows them during a drag: the dragged one moved to the hovered place. */
export function previewOrder<T>(list: readonly T[], gesture: DragGesture | null): readonly T[] {
  if (!gesture || !gesture.moving || gesture.start === gesture.hovered) return list;
  if (gesture.start >= list.length || gesture.hovered >= list.length) return list;
  const next = list.slice();
  const [moved] = next.splice(gesture.start, 1);
  next.splice(gesture.hovered, 0, moved);
  return next;
}
