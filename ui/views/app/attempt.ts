import type { CatalogIndex } from '../../gamedata/catalogIndex';
import type { GameDataStart } from '../../gamedata/loader';
import { veltraDbReasonOf, type VeltraDbReason } from '../../gamedata/request';

export type Phase =
  | { name: 'loading'; progress: number }
  | { name: 'ready'; base: CatalogIndex }
  | { name: 'failed'; reason: VeltraDbReason | null };

export type LoadGameData = (onProgress: (done: number, total: number) => void) => Promise<GameDataStart>;

/** Cleared when a newer attempt starts or the page goes away; every step checks it first. */
export interface AttemptFlag {
  current: boolean;
}

/** One attempt at getting an index: progress while downloading, then ready (and maybe refreshed) or failed. */
export async function runAttempt(load: LoadGameData, setPhase: (phase: Phase) => void, flag: AttemptFlag): Promise<void> {
  if (!flag.current) return;
  setPhase({ name: 'loading', progress: 0 });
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
  setPhase({ name: 'ready', base: start.base });
  const newer = await start.refresh;
  if (newer && flag.current) setPhase({ name: 'ready', base: newer });
}

/** The loading title's number: the progress in per cent, rounded. */
export function progressPercent(progress: number): number {
  return Math.round(progress * 100);
}
