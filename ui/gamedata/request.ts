export type VeltraDbReason = { kind: 'timeout' } | { kind: 'pages'; pages: number };

function messageFor(reason: VeltraDbReason): string {
  return reason.kind === 'timeout'
    ? 'VeltraDB timed out'
    : `VeltraDB announced ${reason.pages} pages instead of about 300`;
}

/** The loader's own failures, the ones the loading screen explains to the user. */
export class VeltraDbError extends Error {
  override readonly name = 'VeltraDbError';
  readonly reason: VeltraDbReason;

  constructor(reason: VeltraDbReason, options?: ErrorOptions) {
    super(messageFor(reason), options);
    this.reason = reason;
  }
}

/** The reason of a failed start, or null for any failure that is not the loader's own. */
export function veltraDbReasonOf(error: unknown): VeltraDbReason | null {
  return error instanceof VeltraDbError ? error.reason : null;
}

/** Takes a URL and gives the parsed JSON of the answer, or fails. */
export type FetchJson = (url: string) => Promise<unknown>;

export const REQUEST_TIMEOUT_MS = 15_000;
export const REQUEST_ATTEMPTS = 3;
export const BACKOFF_STEP_MS = 400;

export interface FetchJsonOptions {
  /** The HTTP client; the global fetch when absent. */
  fetch?: typeof globalThis.fetch;
  timeoutMs?: number;
  attempts?: number;
}

type AttemptOutcome = { ok: true; value: unknown } | { ok: false; error: unknown; timedOut: boolean };

async function getJson(fetch: typeof globalThis.fetch, url: string, signal: AbortSignal): Promise<unknown> {
  const response = await fetch(url, { headers: { Accept: 'application/json' }, signal });
  if (!response.ok) {
    // Release the connection: the body of a failed answer is never read.
    response.body?.cancel().catch(() => undefined);
    throw new Error(`HTTP ${response.status} ${url}`);
  }
  return JSON.parse(await response.text());
}

async function attemptOnce(
  fetch: typeof globalThis.fetch,
  url: string,
  timeoutMs: number,
): Promise<AttemptOutcome> {
  const controller = new AbortController();
  let timedOut = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  // Raced as well as aborted, so a client that ignores the signal still cannot hang an attempt.
  const deadline = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      timedOut = true;
      const error = new Error(`no answer within ${timeoutMs} ms from ${url}`);
      error.name = 'TimeoutError';
      controller.abort(error);
      reject(error);
    }, timeoutMs);
  });
  try {
    return { ok: true, value: await Promise.race([getJson(fetch, url, controller.signal), deadline]) };
  } catch (error) {
    return { ok: false, error, timedOut };
  } finally {
    clearTimeout(timer);
  }
}

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * GET a JSON document with retries: each attempt has its own time-out covering the body,
 * and failed attempts are followed by waits of 400 ms, 800 ms, …
 */
export async function fetchJson(url: string, options: FetchJsonOptions = {}): Promise<unknown> {
  const fetch = options.fetch ?? globalThis.fetch;
  const timeoutMs = options.timeoutMs ?? REQUEST_TIMEOUT_MS;
  const attempts = options.attempts ?? REQUEST_ATTEMPTS;
  for (let attempt = 1; ; attempt++) {
    const outcome = await attemptOnce(fetch, url, timeoutMs);
    if (outcome.ok) return outcome.value;
    if (attempt >= attempts) {
      if (outcome.timedOut) throw new VeltraDbError({ kind: 'timeout' }, { cause: outcome.error });
      throw outcome.error;
    }
    await wait(BACKOFF_STEP_MS * attempt);
  }
}
