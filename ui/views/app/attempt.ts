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
      /** Present while `base` is not whole: makes it whole at once, for a user who cannot wait. */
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
  /** Work the whole index needs before it is shown (the items of the language in use). */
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
    // The screen shows whole per cents: a page that leaves the number as it was draws nothing new.
    let shownPercent: number | null = null;
    start = await load((done, total) => {
      const progress = done / total;
      if (!flag.current || progressPercent(progress) === shownPercent) return;
      shownPercent = progressPercent(progress);
      setPhase({ name: 'loading', progress });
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
      const index = whole.now();
      if (flag.current) setPhase({ name: 'ready', base: index });
    };
    setPhase({ name: 'ready', base: start.base, wholeNow });
    await steps.afterFirstFrame();
    const index = await whole.run();
    if (!flag.current) return;
    await steps.prepare(index);
    if (!flag.current) return;
    setPhase({ name: 'ready', base: index });
  }
  const newer = await start.refresh;
  if (newer && flag.current) setPhase({ name: 'ready', base: newer });
}

/** The loading title's number: the progress in per cent, rounded. */
export function progressPercent(progress: number): number {
  return Math.round(progress * 100);
}
