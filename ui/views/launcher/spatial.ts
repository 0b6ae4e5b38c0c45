export interface TileRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export type ArrowKey = 'ArrowUp' | 'ArrowDown' | 'ArrowLeft' | 'ArrowRight';

export function isArrowKey(key: string): key is ArrowKey {
  return key === 'ArrowUp' || key === 'ArrowDown' || key === 'ArrowLeft' || key === 'ArrowRight';
}

/**
 * The tile an arrow key moves to: the nearest tile ahead (forward distance over 1 pixel),
 * scored as forward distance plus twice the sideways offset; ties go to the first in list
 * order. Stays put when nothing qualifies or the selected tile has no rectangle.
 */
export function spatialMove(rects: readonly (TileRect | null | undefined)[], selected: number, key: ArrowKey): number {
  const from = rects[selected];
  if (!from) return selected;
  const cx = from.left + from.width / 2;
  const cy = from.top + from.height / 2;
  let best = selected;
  let bestScore = Infinity;
  rects.forEach((rect, index) => {
    if (!rect || index === selected) return;
    const dx = rect.left + rect.width / 2 - cx;
    const dy = rect.top + rect.height / 2 - cy;
    const vertical = key === 'ArrowUp' || key === 'ArrowDown';
    const forward = key === 'ArrowDown' ? dy : key === 'ArrowUp' ? -dy : key === 'ArrowRight' ? dx : -dx;
    if (forward <= 1) return;
    const score = forward + 2 * Math.abs(vertical ? dx : dy);
    if (score < bestScore) {
      bestScore = score;
      best = index;
    }
  });
  return best;
}

/** Index of the tile under a point, or null. */
export function tileAt(rects: readonly (TileRect | null | undefined)[], x: number, y: number): number | null {
  const index = rects.findIndex(
    (r) => !!r && x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height,
  );
  return index < 0 ? null : index;
}
