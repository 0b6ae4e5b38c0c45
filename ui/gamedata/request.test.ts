import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ANSWER_BYTE_CAP, fetchJson, readCappedText, UnreadableAnswerError, VeltraDbError, veltraDbReasonOf } from './request';

type Step =
  | 'hang'
  | 'hang-body'
  | 'network-error'
  | 'not-json'
  | 'html'
  | 'over-cap'
  | 'cut-body'
  | number
  | { json: unknown };

/** A body that never ends: the 200 answer of a decompression bomb, as fetch hands it over. */
function endlessBody(): ReadableStream<Uint8Array> {
  const chunk = new Uint8Array(64 * 1024).fill(0x20);
  return new ReadableStream({ pull: (controller) => controller.enqueue(chunk) });
}

/** A body that breaks off after its first bytes, as when the connection drops. */
function cutBody(): ReadableStream<Uint8Array> {
  let sent = false;
  return new ReadableStream({
    pull: (controller) => {
      if (sent) controller.error(new TypeError('terminated'));
      else controller.enqueue(new TextEncoder().encode('{"total":'));
      sent = true;
    },
  });
}

const URL_ = 'http://api.test/npcs?$limit=50';

/** A fetch that plays one scripted step per call and records when and how it was called. */
function scriptedFetch(steps: Step[]) {
  const calls: { at: number; accept: string | null; signal: AbortSignal | undefined }[] = [];
  const fetch = vi.fn(async (_url: string | URL | Request, init?: RequestInit) => {
    const step = steps[Math.min(calls.length, steps.length - 1)];
    calls.push({ at: Date.now(), accept: new Headers(init?.headers).get('Accept'), signal: init?.signal ?? undefined });
    if (step === 'hang') return new Promise<Response>(() => undefined);
    if (step === 'network-error') throw new TypeError('fetch failed');
    if (step === 'not-json') return new Response('<html>busy</html>', { status: 200 });
    if (step === 'html') return new Response('<!DOCTYPE html><title>Maintenance</title>', { status: 200, headers: { 'Content-Type': 'text/html' } });
    if (step === 'over-cap') return new Response(endlessBody(), { status: 200, headers: { 'Content-Type': 'application/json' } });
    if (step === 'cut-body') return new Response(cutBody(), { status: 200 });
    if (step === 'hang-body') return new Response(new ReadableStream({ start: () => undefined }), { status: 200 });
    if (typeof step === 'number') return new Response('{"error":true}', { status: step });
    return new Response(JSON.stringify(step.json), { status: 200 });
  });
  return { fetch: fetch as unknown as typeof globalThis.fetch, calls };
}

/** Runs fetchJson to its end under fake time and reports its outcome. */
async function settle(steps: Step[]) {
  const scripted = scriptedFetch(steps);
  const start = Date.now();
  const outcome = fetchJson(URL_, { fetch: scripted.fetch }).then(
    (value) => ({ value, error: undefined as unknown }),
    (error: unknown) => ({ value: undefined as unknown, error }),
  );
  await vi.runAllTimersAsync();
  return { ...(await outcome), attemptTimes: scripted.calls.map((c) => c.at - start), calls: scripted.calls };
}

describe('fetchJson', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  test('asks for JSON and gives the parsed body', async () => {
    const result = await settle([{ json: { total: 1, data: [] } }]);
    expect(result.value).toEqual({ total: 1, data: [] });
    expect(result.calls).toHaveLength(1);
    expect(result.calls[0].accept).toBe('application/json');
  });

  test.each<[string, Step[], number[]]>([
    ['times out twice, then answers', ['hang', 'hang', { json: 'v1' }], [0, 15_400, 31_200]],
    ['fails with HTTP 503, then answers', [503, { json: 'v1' }], [0, 400]],
    ['has a network error, then answers', ['network-error', 'network-error', { json: 'v1' }], [0, 400, 1_200]],
    ['sends a body that is not JSON, then answers', ['not-json', { json: 'v1' }], [0, 400]],
    ['sends a proxy page and an endless body, then answers', ['html', 'over-cap', { json: 'v1' }], [0, 400, 1_200]],
    ['breaks off in the body, then answers', ['cut-body', { json: 'v1' }], [0, 400]],
    ['stalls in the body, then answers', ['hang-body', { json: 'v1' }], [0, 15_400]],
  ])('recovers when the API %s, waiting 400 ms then 800 ms', async (_, steps, attemptTimes) => {
    const result = await settle(steps);
    expect(result.error).toBeUndefined();
    expect(result.value).toBe('v1');
    expect(result.attemptTimes).toEqual(attemptTimes);
  });

  test.each<[string, Step[]]>([
    ['hangs on every attempt', ['hang']],
    ['stalls in the body on every attempt', ['hang-body']],
    ['answers 500 twice, then hangs', [500, 500, 'hang']],
    ['follows two unreadable answers by a hang', ['html', 'over-cap', 'hang']],
  ])('fails with a time-out when the third attempt %s', async (_, steps) => {
    const result = await settle(steps);
    expect(result.error).toBeInstanceOf(VeltraDbError);
    expect(result.error).toMatchObject({ name: 'VeltraDbError', message: 'VeltraDB timed out' });
    expect(veltraDbReasonOf(result.error)).toEqual({ kind: 'timeout' });
    expect((result.error as Error).cause).toMatchObject({ name: 'TimeoutError' });
    expect(result.calls).toHaveLength(3);
  });

  test.each<[string, Step[], string, number[]]>([
    ['503 on all three attempts', [503], `HTTP 503 ${URL_}`, [0, 400, 1_200]],
    ['time-outs and then a 404', ['hang', 'hang', 404], `HTTP 404 ${URL_}`, [0, 15_400, 31_200]],
    ['network errors', ['network-error'], 'fetch failed', [0, 400, 1_200]],
    ['bodies that break off', ['cut-body'], 'terminated', [0, 400, 1_200]],
    ['unreadable answers and then a 502', ['html', 'over-cap', 502], `HTTP 502 ${URL_}`, [0, 400, 1_200]],
  ])('fails with the last error and no reason after %s', async (_, steps, message, attemptTimes) => {
    const result = await settle(steps);
    expect(result.error).not.toBeInstanceOf(VeltraDbError);
    expect(veltraDbReasonOf(result.error)).toBeNull();
    expect((result.error as Error).message).toBe(message);
    expect(result.attemptTimes).toEqual(attemptTimes);
  });

  test.each<[string, Step[], RegExp]>([
    ['a page that is not JSON, whatever its type', ['not-json'], /^answer that is not JSON \(text\/plain.*\) from /],
    ['an HTML page with status 200', ['html'], /^answer that is not JSON \(text\/html\) from /],
    ['a body larger than any answer of the API', ['over-cap'], new RegExp(`^answer of more than ${ANSWER_BYTE_CAP} bytes from `)],
    ['time-outs, then an HTML page', ['hang', 'hang', 'html'], /^answer that is not JSON/],
  ])('fails as unreadable, not as a time-out, after %s on the last attempt', async (_, steps, cause) => {
    const result = await settle(steps);
    expect(result.error).toBeInstanceOf(VeltraDbError);
    expect(veltraDbReasonOf(result.error)).toEqual({ kind: 'unreadable' });
    const reason = (result.error as Error).cause;
    expect(reason).toBeInstanceOf(UnreadableAnswerError);
    expect((reason as Error).message).toMatch(cause);
    expect(result.calls).toHaveLength(3);
  });

  test('aborts the request of an attempt that ran out of time', async () => {
    const result = await settle(['hang', { json: 1 }]);
    expect(result.calls[0].signal?.aborted).toBe(true);
    expect(result.calls[1].signal?.aborted).toBe(false);
  });
});

describe('readCappedText', () => {
  const bytes = (text: string) => new TextEncoder().encode(text);

  /** A body in the given chunks, counting how many were pulled and whether the reader gave up. */
  function chunkedBody(chunks: Uint8Array[], headers: Record<string, string> = {}) {
    const seen = { pulled: 0, cancelled: false };
    const body = new ReadableStream<Uint8Array>({
      pull: (controller) => {
        const chunk = chunks[seen.pulled++];
        if (chunk === undefined) controller.close();
        else controller.enqueue(chunk);
      },
      cancel: () => {
        seen.cancelled = true;
      },
    });
    return { response: new Response(body, { headers }), seen };
  }

  test.each<[string, Uint8Array[], number, string]>([
    ['a body in several chunks', [bytes('{"a":'), bytes('1}')], 64, '{"a":1}'],
    ['a body of exactly the cap', [bytes('"12345'), bytes('678"')], 10, '"12345678"'],
    ['a character split between chunks', [bytes('"é"').slice(0, 2), bytes('"é"').slice(2)], 4, '"é"'],
    ['an empty body', [], 0, ''],
  ])('gives %s as text', async (_, chunks, cap, text) => {
    const { response } = chunkedBody(chunks);
    await expect(readCappedText(response, cap)).resolves.toEqual({ ok: true, text });
  });

  test.each<[string, Uint8Array[], Record<string, string>, number, number]>([
    ['streamed one byte past the cap, without a length', [bytes('"12345'), bytes('6789"')], {}, 10, 2],
    ['streamed far past the cap', Array.from({ length: 100 }, () => new Uint8Array(1024)), {}, 4096, 5],
    ['announced past the cap', [bytes('{}')], { 'Content-Length': '11' }, 10, 0],
  ])('refuses a body %s, reading no further', async (_, chunks, headers, cap, pulledAtMost) => {
    const { response, seen } = chunkedBody(chunks, headers);
    const read = await readCappedText(response, cap);
    expect(read.ok).toBe(false);
    expect(seen.pulled).toBeLessThanOrEqual(pulledAtMost);
    expect(seen.cancelled).toBe(true);
  });

  test.each([['5'], ['not a number'], ['']])('reads on when the announced length is %j and the body is within the cap', async (length) => {
    const { response } = chunkedBody([bytes('{}')], { 'Content-Length': length });
    await expect(readCappedText(response, 10)).resolves.toEqual({ ok: true, text: '{}' });
  });

  test('fails like the connection when the body breaks off before its end', async () => {
    await expect(readCappedText(new Response(cutBody()), 1024)).rejects.toThrow('terminated');
  });
});

describe('VeltraDbError', () => {
  test.each([
    [{ kind: 'timeout' } as const, 'VeltraDB timed out'],
    [{ kind: 'unreadable' } as const, 'VeltraDB answered something that is not its data'],
    [{ kind: 'pages', pages: 1501 } as const, 'VeltraDB announced 1501 pages instead of about 300'],
  ])('carries reason %o with its message', (reason, message) => {
    const error = new VeltraDbError(reason);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe('VeltraDbError');
    expect(error.message).toBe(message);
    expect(error.reason).toEqual(reason);
  });
});
