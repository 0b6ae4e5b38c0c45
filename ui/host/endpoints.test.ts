import { describe, expect, it } from 'vitest';
import type { ShellBridge, ShellGlobals } from './bridge';
import { apiBaseUrlOf } from './endpoints';

const built = 'http://127.0.0.1:47801/';

function shell(endpoints?: ShellBridge['endpoints'], native: unknown = true): ShellGlobals {
  const bridge: ShellBridge = {
    invoke: async () => null,
    listen: async () => () => undefined,
    startDrag: () => undefined,
    portraitUrlPrefix: 'portrait://localhost/',
    ...(endpoints === undefined ? {} : { endpoints }),
  };
  return { __PNJ_NATIVE__: native, __PNJ_BRIDGE__: bridge };
}

describe('the page’s game-data API base URL', () => {
  it('is the one the shell runs with, not the one the page was built with', () => {
    expect(apiBaseUrlOf(shell({ apiBaseUrl: 'http://127.0.0.1:47999/' }), built)).toBe('http://127.0.0.1:47999/');
  });

  it.each([
    ['in a plain browser', {}],
    ['when the marker is not true', shell({ apiBaseUrl: 'http://127.0.0.1:47999/' }, 'yes')],
    ['from a shell that hands no endpoints', shell()],
    ['from a shell whose endpoints lack it', shell({})],
    ['from a shell that hands no text', shell({ apiBaseUrl: 47999 })],
    ['from a shell that hands the empty text', shell({ apiBaseUrl: '' })],
  ])('is the built one %s', (_case, scope: ShellGlobals) => {
    expect(apiBaseUrlOf(scope, built)).toBe(built);
  });
});
