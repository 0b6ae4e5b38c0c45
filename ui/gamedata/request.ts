export type VeltraDbReason = { kind: 'timeout' } | { kind: 'pages'; pages: number } | { kind: 'unreadable' };

function messageFor(reason: VeltraDbReason): string {
  switch (reason.kind) {
    case 'timeout':
      return 'VeltraDB timed out';
    case 'pages':
      return `VeltraDB announced ${reason.pages} pages instead of about 300`;
    case 'unreadable':
      return 'VeltraDB answered something that is not its data';
  }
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
/**
 * The most any answer of the API may weigh once decoded. Its largest real answer, a page of 50
 * quest objectives with their maps, is about 12 kB (the version, a few bytes): eleven times that
 * leaves room for the data to grow, while a body that expands without end (a compressed bomb)
 * is cut off long before it costs memory.
 */
export const ANSWER_BYTE_CAP = 128 * 1024;

export interface FetchJsonOptions {
  /** The HTTP client; the global fetch when absent. */
  fetch?: typeof globalThis.fetch;
  timeoutMs?: number;
  attempts?: number;
  maxBytes?: number;
}

/** An answer that is not the API's: larger than any of its answers, or not JSON. */
export class UnreadableAnswerError extends Error {
  override readonly name = 'UnreadableAnswerError';
}

export type CappedText = { ok: true; text: string } | { ok: false };

/**
 * The body as text, unless it is larger than `maxBytes`: then the read stops there and the rest
 * is never fetched. Counts the bytes the body decodes to, since fetch has already undone any
 * compression; an announced length over the cap is refused before anything is read.
 */
export async function readCappedText(response: Response, maxBytes: number): Promise<CappedText> {
  const announced = Number(response.headers.get('Content-Length') ?? Number.NaN);
  if (announced > maxBytes) {
    response.body?.cancel().catch(() => undefined);
    return { ok: false };
  }
  if (response.body === null) return { ok: true, text: '' };
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let bytes = 0;
  let text = '';
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    bytes += value.byteLength;
    if (bytes > maxBytes) {
      reader.cancel().catch(() => undefined);
      return { ok: false };
    }
    text += decoder.decode(value, { stream: true });
  }
  return { ok: true, text: text + decoder.decode() };
}

async function getJson(fetch: typeof globalThis.fetch, url: string, signal: AbortSignal, maxBytes: number): Promise<unknown> {
  const response = await fetch(url, { headers: { Accept: 'application/json' }, signal });
  if (!response.ok) {
    // Release the connection: the body of a failed answer is never read.
    response.body?.cancel().catch(() => undefined);
    throw new Error(`HTTP ${response.status} ${url}`);
  }
  const body = await readCappedText(response, maxBytes);
  if (!body.ok) throw new UnreadableAnswerError(`answer of more than ${maxBytes} bytes from ${url}`);
  try {
    return JSON.parse(body.text);
  } catch (error) {
    const type = response.headers.get('Content-Type') ?? 'no type';
    throw new UnreadableAnswerError(`answer that is not JSON (${type}) from ${url}`, { cause: error });
  }
}

type AttemptOutcome = { ok: true; value: unknown } | { ok: false; error: unknown; timedOut: boolean };

async function attemptOnce(
  fetch: typeof globalThis.fetch,
  url: string,
  timeoutMs: number,
  maxBytes: number,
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
    return { ok: true, value: await Promise.race([getJson(fetch, url, controller.signal, maxBytes), deadline]) };
  } catch (error) {
    return { ok: false, error, timedOut };
  } finally {
    clearTimeout(timer);
  }
}

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** The loader's own failure for a last attempt that ran out of time or got an answer that is not the API's. */
function failureOf(outcome: Extract<AttemptOutcome, { ok: false }>): unknown {
  if (outcome.timedOut) return new VeltraDbError({ kind: 'timeout' }, { cause: outcome.error });
  if (outcome.error instanceof UnreadableAnswerError) return new VeltraDbError({ kind: 'unreadable' }, { cause: outcome.error });
  return outcome.error;
}

/**
 * GET a JSON document with retries: each attempt has its own time-out covering the body,
 * and failed attempts are followed by waits of 400 ms, 800 ms, … An answer that is not the
 * API's is retried too: a proxy's or a captive portal's page often passes within seconds,
 * and the cap keeps each try cheap.
 */
export async function fetchJson(url: string, options: FetchJsonOptions = {}): Promise<unknown> {
  const fetch = options.fetch ?? globalThis.fetch;
  const timeoutMs = options.timeoutMs ?? REQUEST_TIMEOUT_MS;
  const attempts = options.attempts ?? REQUEST_ATTEMPTS;
  const maxBytes = options.maxBytes ?? ANSWER_BYTE_CAP;
  for (let attempt = 1; ; attempt++) {
    const outcome = await attemptOnce(fetch, url, timeoutMs, maxBytes);
    if (outcome.ok) return outcome.value;
    if (attempt >= attempts) throw failureOf(outcome);
    await wait(BACKOFF_STEP_MS * attempt);
  }
}
