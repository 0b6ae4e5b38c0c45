export const SAVE_DELAY_MS = 250;
export const SAVE_FAILED_MESSAGE = 'settings not saved';

export interface SaveQueue<T> {
  /** Makes the document the one to save, 250 ms after the last call; an unsaved earlier one is dropped. */
  schedule(document: T): void;
  /**
   * Starts the pending save now (a document whose save failed is pending again until a change
   * replaces it); completes when it (or, with nothing pending, the last save) has. Never fails.
   */
  flush(): Promise<void>;
}

export type SaveOutcome = 'saved' | 'failed';

export interface SaveQueueOptions {
  readonly delayMs?: number;
  readonly reportFailure?: (error: unknown) => void;
  /** Hears how each save ended. */
  readonly onOutcome?: (outcome: SaveOutcome) => void;
}

function logFailure(error: unknown): void {
  console.error(SAVE_FAILED_MESSAGE, error);
}

/**
 * Coalesces bursts of changes into one write and keeps writes in order: each save starts
 * only after the previous one finished, so the document stored last is the one scheduled last.
 */
export function createSaveQueue<T>(save: (document: T) => Promise<void>, options: SaveQueueOptions = {}): SaveQueue<T> {
  const delayMs = options.delayMs ?? SAVE_DELAY_MS;
  const reportFailure = options.reportFailure ?? logFailure;
  const onOutcome = options.onOutcome ?? (() => undefined);
  let pending: { readonly document: T } | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let lastSave: Promise<void> = Promise.resolve();

  function stopTimer(): void {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  }

  function flush(): Promise<void> {
    stopTimer();
    if (pending === null) return lastSave;
    const unsaved = pending;
    pending = null;
    lastSave = lastSave
      .then(() => save(unsaved.document))
      .then(
        () => onOutcome('saved'),
        (error: unknown) => {
          // Without a timer: the next change, or a flush on the way out, tries it again.
          pending ??= unsaved;
          reportFailure(error);
          onOutcome('failed');
        },
      );
    return lastSave;
  }

  function schedule(document: T): void {
    pending = { document };
    stopTimer();
    timer = setTimeout(() => void flush(), delayMs);
  }

  return { schedule, flush };
}

/** What the user is told of saving: how many runs of failures began, and whether the last save failed. */
export interface SaveStatus {
  readonly failedRuns: number;
  readonly failing: boolean;
}

/** The status at the main view's start: a failed save at page start opens the first run. */
export function startingSaveStatus(savedAtStart: boolean): SaveStatus {
  return savedAtStart ? { failedRuns: 0, failing: false } : { failedRuns: 1, failing: true };
}

/**
 * A failure opens a new run only after a save has succeeded, so a failing disk is told once and
 * not at every change; the status object stays the same when nothing the user sees changes.
 */
export function nextSaveStatus(status: SaveStatus, outcome: SaveOutcome): SaveStatus {
  if (outcome === 'saved') return status.failing ? { ...status, failing: false } : status;
  return status.failing ? status : { failedRuns: status.failedRuns + 1, failing: true };
}
