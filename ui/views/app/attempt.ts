import type { CatalogIndex } from '../../gamedata/catalogIndex';
import type { GameDataStart } from '../../gamedata/loader';
import { veltraDbReasonOf, type VeltraDbReason } from '../../gamedata/request';

export type Phase =
  /** Before anything is known: a stored catalog usually answers before a loading screen would show. */
  | { name: 'starting' }
  | { name: 'loading'; progress: number }
  | {
      name: 'ready';
      base: CatalogIndex;
      /**
       * Present while `base` is not whole: makes it whole at once, for a user who cannot wait, or as
       * soon as the stored catalog is read when it is not yet.
       */
      wholeNow?: () => void;
    }
  | { name: 'failed'; reason: VeltraDbReason | null };

export type LoadGameData = (onProgress: (done: number, total: number) => void) => Promise<GameDataStart>;

/** Cleared when a newer attempt starts or the page goes away; every step checks it first. */
export interface AttemptFlag {
  current: boolean;
}

/** When the whole index is built behind a first one, and what is made of it before it is shown. */
export interface WholeIndexSteps {
  /** Resolves once the first index is on screen; the whole one is built after it. */
  afterFirstFrame(): Promise<void>;
  /** Work a whole index needs before it is shown (the items of the language in use), a refreshed one too. */
  prepare(index: CatalogIndex): Promise<void>;
}

const AT_ONCE: WholeIndexSteps = { afterFirstFrame: async () => undefined, prepare: async () => undefined };

/**
 * One attempt at getting an index: progress while downloading (a download reports it from its
 * start), then ready (and maybe refreshed) or failed. A first index that is not whole is shown,
 * then replaced by the whole one.
 */
export async function runAttempt(
  load: LoadGameData,
  setPhase: (phase: Phase) => void,
  flag: AttemptFlag,
  steps: WholeIndexSteps = AT_ONCE,
): Promise<void> {
  if (!flag.current) return;
  let start: GameDataStart;
  try {
    start = await load((done, total) => {
      if (flag.current) setPhase({ name: 'loading', progress: done / total });
    });
  } catch (error) {
    if (flag.current) setPhase({ name: 'failed', reason: veltraDbReasonOf(error) });
    return;
  }
  if (!flag.current) return;
  const { whole } = start;
  if (whole === undefined) {
    setPhase({ name: 'ready', base: start.base });
  } else {
    const wholeNow = () => {
      // Null while the stored catalog is still on its way: the rest then follows at once when it comes.
      const index = whole.now();
      if (index && flag.current) setPhase({ name: 'ready', base: index });
    };
    setPhase({ name: 'ready', base: start.base, wholeNow });
    await steps.afterFirstFrame();
    let index: CatalogIndex;
    try {
      index = await whole.run();
    } catch (error) {
      // Only after a first frame: the catalog was gone and could not be downloaded again.
      if (flag.current) setPhase({ name: 'failed', reason: veltraDbReasonOf(error) });
      return;
    }
    if (!flag.current) return;
    await steps.prepare(index);
    if (!flag.current) return;
    setPhase({ name: 'ready', base: index });
    performance.mark('pnj:whole-index-shown');
  }
  const newer = await start.refresh;
  if (!newer || !flag.current) return;
  await steps.prepare(newer);
  if (flag.current) setPhase({ name: 'ready', base: newer });
}

/** The loading title's number: the progress in per cent, rounded. */
export function progressPercent(progress: number): number {
  return Math.round(progress * 100);
}

/**
 * Progress reaches `setPhase` at most once a frame, with its latest value: a download reports each
 * of its hundreds of pages, and a frame shows only the last report anyway. The first report goes
 * through at once, since it puts up the loading screen: a window not shown yet draws no frames, and
 * waiting for one would leave the window empty when it appears. Any other phase goes through at
 * once too and drops the progress still waiting for its frame.
 */
export function progressOncePerFrame(
  setPhase: (phase: Phase) => void,
  requestFrame: (draw: () => void) => number = (draw) => requestAnimationFrame(draw),
  cancelFrame: (frame: number) => void = (frame) => cancelAnimationFrame(frame),
): (phase: Phase) => void {
  let latest: Phase | null = null;
  let frame: number | null = null;
  let loadingShown = false;
  return (phase) => {
    if (phase.name !== 'loading' || !loadingShown) {
      if (frame !== null) cancelFrame(frame);
      frame = null;
      latest = null;
      loadingShown = phase.name === 'loading';
      setPhase(phase);
      return;
    }
    latest = phase;
    frame ??= requestFrame(() => {
      frame = null;
      const shown = latest;
      latest = null;
      if (shown) setPhase(shown);
    });
  };
}
