import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { fetchJson, VeltraDbError, veltraDbReasonOf } from './request';

type Step = 'hang' | 'hang-body' | 'network-error' | 'not-json' | number | { json: unknown };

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
  ])('fails with the last error and no reason after %s', async (_, steps, message, attemptTimes) => {
    const result = await settle(steps);
    expect(result.error).not.toBeInstanceOf(VeltraDbError);
    expect(veltraDbReasonOf(result.error)).toBeNull();
    expect((result.error as Error).message).toBe(message);
    expect(result.attemptTimes).toEqual(attemptTimes);
  });

  test('a body that is never JSON fails with the parse error', async () => {
    const result = await settle(['not-json']);
    expect(result.error).toBeInstanceOf(SyntaxError);
  });

  test('aborts the request of an attempt that ran out of time', async () => {
    const result = await settle(['hang', { json: 1 }]);
    expect(result.calls[0].signal?.aborted).toBe(true);
    expect(result.calls[1].signal?.aborted).toBe(false);
  });
});

describe('VeltraDbError', () => {
  test.each([
    [{ kind: 'timeout' } as const, 'VeltraDB timed out'],
    [{ kind: 'pages', pages: 1501 } as const, 'VeltraDB announced 1501 pages instead of about 300'],
  ])('carries reason %o with its message', (reason, message) => {
    const error = new VeltraDbError(reason);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe('VeltraDbError');
    expect(error.message).toBe(message);
    expect(error.reason).toEqual(reason);
  });
});
