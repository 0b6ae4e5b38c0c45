// The grid's geometry, as the stylesheet lays out `.ptiles`: square tiles of at least 64 px,
// 4 px apart, inside 5 px of padding.
const TILE_MIN = 64;
const TILE_GAP = 4;
const GRID_PADDING = 5;

/**
 * How many tiles a grid of this inner size shows at once, with one more row for a scroll in
 * progress; at least one row for a grid not laid out yet.
 */
export function visibleTileCount(width: number, height: number): number {
  const inner = Math.max(0, width - 2 * GRID_PADDING);
  const { columns, side } = tileLayout(inner);
  const rows = Math.ceil(Math.max(0, height - GRID_PADDING) / (side + TILE_GAP)) + 1;
  return columns * Math.max(2, rows);
}

/** The grid's columns and the side of its square tiles, for the width inside its padding. */
export function tileLayout(innerWidth: number): { columns: number; side: number } {
  const inner = Math.max(0, innerWidth);
  const columns = Math.max(1, Math.floor((inner + TILE_GAP) / (TILE_MIN + TILE_GAP)));
  return { columns, side: Math.max(TILE_MIN, (inner - (columns - 1) * TILE_GAP) / columns) };
}

/** Tiles narrower than this leave the brackets off their coordinates. */
export const NARROW_TILE = 90;

/**
 * Draws the rest of a long list a batch at a time: `draw(count)` after each frame, from `first`
 * plus a batch up to `total`, so work typed meanwhile waits for one batch at most. Gives a stop,
 * for a list replaced before it is whole.
 */
export function drawInBatches(
  total: number,
  first: number,
  batch: number,
  afterFrame: () => Promise<void>,
  draw: (count: number) => void,
): () => void {
  let current = true;
  const after = (drawn: number) => {
    if (drawn >= total) return;
    void afterFrame().then(() => {
      if (!current) return;
      const count = Math.min(total, drawn + Math.max(1, batch));
      draw(count);
      after(count);
    });
  };
  after(first);
  return () => {
    current = false;
  };
}
