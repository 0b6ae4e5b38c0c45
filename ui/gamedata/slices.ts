/** How long one slice of background work may hold the page's thread: well under a frame. */
export const SLICE_MS = 8;

/** Gives the page its turn (input, drawing) and resumes after it. */
export type YieldToPage = () => Promise<void>;

/**
 * A new task behind what is queued now. A message channel rather than a timer: chained timers
 * are clamped to 4 ms or more, and input and frames are served between tasks either way.
 */
export const nextTask: YieldToPage = () =>
  new Promise((resolve) => {
    if (typeof MessageChannel === 'undefined') {
      setTimeout(resolve, 0);
      return;
    }
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });

/** How long to wait for a frame before going on without one. */
export const FRAME_WAIT_MS = 200;

/**
 * Resolves once the next frame is drawn and the task after it has begun, or after `waitMs` when no
 * frame comes: a hidden or minimised window draws none, and work waiting for one would never start.
 */
export function afterNextFrame(
  waitMs = FRAME_WAIT_MS,
  requestFrame: (drawn: () => void) => void = (drawn) => requestAnimationFrame(drawn),
  wait: (done: () => void, ms: number) => void = (done, ms) => setTimeout(done, ms),
): Promise<void> {
  return new Promise((done) => {
    requestFrame(() => void nextTask().then(done));
    wait(done, waitMs);
  });
}

/** Work done a slice at a time in the background, which a caller that cannot wait may finish at once. */
export interface SlicedWork<T> {
  /** Starts the slices on the first call (later calls join them); gives the result. */
  run(): Promise<T>;
  /** Finishes whatever is left at once and gives the result. */
  now(): T;
}

/**
 * `advance` does work while `goOn()` says so and gives the result once there is one, null before.
 * Each slice lasts about `sliceMs`; between slices the page gets its turn.
 */
export function slicedWork<T>(
  advance: (goOn: () => boolean) => T | null,
  yieldToPage: YieldToPage = nextTask,
  clock: () => number = () => performance.now(),
  sliceMs = SLICE_MS,
): SlicedWork<T> {
  let result: T | null = null;
  let running: Promise<T> | null = null;
  const finish = (): T => {
    while (result === null) result = advance(() => true);
    return result;
  };
  return {
    run() {
      running ??= (async () => {
        while (result === null) {
          await yieldToPage();
          if (result !== null) break;
          const end = clock() + sliceMs;
          result = advance(() => clock() < end);
        }
        return result;
      })();
      return running;
    },
    now: finish,
  };
}

/**
 * Sliced work that may need an input read first, and cannot be finished before the input is there.
 * A SlicedWork is one whose input is there already.
 */
export interface LaterWork<T> {
  /** Reads the input on the first call (later calls join it), then does the work in slices. */
  run(): Promise<T>;
  /**
   * The result at once when the input is there; null before, and the work is then done in one go
   * as soon as the input arrives, for a caller that is waiting for it.
   */
  now(): T | null;
}

/** `start` makes the work of the input `read` gives; the read begins when the work is first asked for. */
export function slicedWorkAfter<I, T>(read: () => Promise<I>, start: (input: I) => SlicedWork<T>): LaterWork<T> {
  let work: SlicedWork<T> | null = null;
  let wanted = false;
  let reading: Promise<SlicedWork<T>> | null = null;
  const begin = () =>
    (reading ??= read().then((input) => {
      work = start(input);
      if (wanted) work.now();
      return work;
    }));
  return {
    run: async () => (await begin()).run(),
    now() {
      if (work !== null) return work.now();
      wanted = true;
      void begin().catch(() => undefined);
      return null;
    },
  };
}
