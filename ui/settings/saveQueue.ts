export const SAVE_DELAY_MS = 250;
export const SAVE_FAILED_MESSAGE = 'settings not saved';

export interface SaveQueue<T> {
  /** Makes the document the one to save, 250 ms after the last call; an unsaved earlier one is dropped. */
  schedule(document: T): void;
  /** Starts the pending save now; completes when it (or, with nothing pending, the last save) has. Never fails. */
  flush(): Promise<void>;
}

export interface SaveQueueOptions {
  readonly delayMs?: number;
  readonly reportFailure?: (error: unknown) => void;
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
    const { document } = pending;
    pending = null;
    lastSave = lastSave.then(() => save(document)).catch(reportFailure);
    return lastSave;
  }

  function schedule(document: T): void {
    pending = { document };
    stopTimer();
    timer = setTimeout(() => void flush(), delayMs);
  }

  return { schedule, flush };
}
