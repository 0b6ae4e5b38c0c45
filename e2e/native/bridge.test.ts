// The real shell with a probe page: the command bridge, storage and the page's security policy.
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appIdentifier, clipboard, eventually, launch, property, startDesktop, windowOf, type Desktop, type Overlay } from './support/desktop';

let desktop: Desktop;
let running: Overlay | null = null;

beforeEach(async () => {
  desktop = await startDesktop();
});
afterEach(async () => {
  running?.process.kill();
  await running?.exited;
  running = null;
  await desktop.stop();
});

type Step = { ok?: unknown; error?: string };
async function probeReport(previous = ''): Promise<{ native: boolean; steps: Record<string, Step> }> {
  running = launch(desktop, 'pnj-bridge-probe');
  await windowOf(desktop);
  const text = await eventually(async () => {
    const value = await clipboard(desktop);
    return value.includes('"steps"') && value !== previous ? value : undefined;
  }, 30_000, 'the probe report on the clipboard');
  return JSON.parse(text);
}

describe('command bridge on the real shell', () => {
  it('answers every command with its wire form and stores documents in the right format', async () => {
    const config = join(desktop.env.XDG_CONFIG_HOME!, appIdentifier);
    mkdirSync(config, { recursive: true });
    writeFileSync(join(config, 'settings.json'), '{"profiles": [tru'); // damaged: set aside, reads as nothing
    const report = await probeReport();
    const steps = report.steps;
    const kept = readdirSync(config).filter((name) => name.startsWith('settings.damaged-'));

    expect(report.native).toBe(true);
    expect(kept).toHaveLength(1);
    expect(readFileSync(join(config, kept[0]), 'utf8')).toBe('{"profiles": [tru');
    expect(steps.first_load_settings).toEqual({ ok: { settings: null, damaged: [join(config, kept[0])], first_frame: null } });
    expect(steps.load_settings).toEqual({ ok: { settings: null, damaged: [], first_frame: null } });
    expect(steps.load_catalog).toEqual({ ok: null });
    expect(steps.early_stored_catalog).toEqual({ ok: null });
    expect(steps.early_stored_catalog_taken).toEqual({ ok: true });
    expect(steps.system_locale).toEqual({ ok: 'fr-FR' });
    expect(steps.pending_update).toEqual({ ok: null });
    expect(steps.restart_to_update).toEqual({ error: 'no installed update' });
    expect(steps.save_settings_without_document.error).toMatch(/`settings`.*`save_settings`.*missing required key settings/);
    expect(steps.copy_text_with_number.error).toMatch(/`text`.*`copy_text`.*expected a string, found a number/);
    expect(steps.unknown_command.error).toMatch(/format_disk/);
    expect(steps.save_settings).toEqual({ ok: null });
    // The launcher's first frame is stored beside the catalog with the settings, and read back with them...
    expect(steps.save_settings_with_first_frame).toEqual({ ok: null });
    const saved = { zeta: 1, alpha: ['é', null], pi: 3.14159 };
    expect(steps.load_settings_with_first_frame).toEqual({ ok: { settings: saved, damaged: [], first_frame: { format: 1, npcIds: [7] } } });
    expect(steps.save_catalog).toEqual({ ok: null });
    // ... until a new catalog makes it stale.
    expect(steps.load_settings_after_catalog).toEqual({ ok: { settings: saved, damaged: [], first_frame: null } });
    expect(existsSync(join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'first-frame.json'))).toBe(false);
    expect(steps.set_opacity).toEqual({ ok: null });

    expect(readFileSync(join(config, 'settings.json'), 'utf8')).toBe(
      '{\n  "zeta": 1,\n  "alpha": [\n    "é",\n    null\n  ],\n  "pi": 3.14159\n}',
    );
    expect(readFileSync(join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'catalog.json'), 'utf8')).toBe(
      '{"format":1,"npcs":[{"id":7,"names":{"fr":"Ébène"}}]}',
    );
    expect(readdirSync(config).filter((name) => name.endsWith('.tmp'))).toEqual([]);

    const window = await windowOf(desktop);
    expect(await property(desktop, window, '_NET_WM_WINDOW_OPACITY')).toMatch(/= 2155905152\b/); // 128 × 0x01010101
  });

  it('allows its own assets and the portrait scheme', async () => {
    const { steps } = await probeReport();
    expect(steps.own_image).toEqual({ ok: 'loaded' });
    expect(steps.portrait_scheme.ok).not.toBe('timeout');
  });

  it('enforces the page policy: no request reaches a listening server of another origin', async () => {
    const requests: string[] = [];
    const foreign = createServer((request, response) => {
      requests.push(request.url ?? '');
      response.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/plain' });
      response.end('/* foreign */');
    });
    await new Promise<void>((listening) => foreign.listen(0, '127.0.0.1', listening));
    const origin = `http://127.0.0.1:${(foreign.address() as AddressInfo).port}`;
    try {
      const config = join(desktop.env.XDG_CONFIG_HOME!, appIdentifier);
      mkdirSync(config, { recursive: true });
      writeFileSync(join(config, 'settings.json'), JSON.stringify({ probe: 'policy', foreign: origin }));
      running = launch(desktop, 'pnj-bridge-probe');
      const report = JSON.parse(
        await eventually(async () => {
          const value = await clipboard(desktop);
          return value.includes('"probe":"policy"') ? value : undefined;
        }, 30_000, 'the policy report on the clipboard'),
      );
      // A blocked frame fires no error event in the page, so the server alone answers for it.
      const { frame: _frame, ...loads } = report.outcomes;
      expect(loads).toEqual({ image: 'blocked', script: 'blocked', stylesheet: 'blocked', fetch: 'blocked' });
      expect(requests).toEqual([]);
      // The server did listen all along: a request from outside the page reaches it.
      expect((await fetch(`${origin}/control`)).status).toBe(200);
      expect(requests).toEqual(['/control']);
    } finally {
      await new Promise((closed) => foreign.close(closed));
    }
  });

  it('hands stored documents back exactly as saved after a restart', async () => {
    const first = await probeReport();
    running!.process.kill();
    await running!.exited;
    const second = await probeReport(JSON.stringify(first));
    expect(second.steps.load_settings).toEqual({ ok: { settings: { zeta: 1, alpha: ['é', null], pi: 3.14159 }, damaged: [], first_frame: null } });
    expect(second.steps.load_catalog).toEqual({ ok: { format: 1, npcs: [{ id: 7, names: { fr: 'Ébène' } }] } });
    // The read the shell starts before the page's scripts gives the same document.
    expect(second.steps.early_stored_catalog).toEqual(second.steps.load_catalog);
    expect(existsSync(join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'catalog.json.tmp'))).toBe(false);
  });
});

describe('command arguments from a hostile page script', () => {
  it('refuses documents nested 50 000 levels deep with an invalid-arguments error and keeps running', async () => {
    const config = join(desktop.env.XDG_CONFIG_HOME!, appIdentifier);
    mkdirSync(config, { recursive: true });
    writeFileSync(join(config, 'settings.json'), JSON.stringify({ probe: 'deepArgs' }));
    const probe = launch(desktop, 'pnj-bridge-probe');
    running = probe;
    await windowOf(desktop);
    // A shell that dies on the arguments never reports: say so at once instead of timing out.
    const outcome = await eventually(async () => {
      if (probe.process.exitCode !== null || probe.process.signalCode !== null) {
        return { ended: probe.process.signalCode ?? probe.process.exitCode };
      }
      const value = await clipboard(desktop);
      return value.includes('"deepArgs"') ? { report: JSON.parse(value) } : undefined;
    }, 45_000, 'the deep-arguments report on the clipboard');
    expect(outcome).not.toHaveProperty('ended');
    const { report } = outcome as { report: Record<string, unknown> & { settings_after: unknown } };

    const refusal = (command: string) => `invalid args for command \`${command}\`: an argument nests deeper than 128 levels`;
    expect(report.save_settings).toEqual({ error: refusal('save_settings') });
    expect(report.save_catalog).toEqual({ error: refusal('save_catalog') });
    expect(report.settings_after).toEqual({ probe: 'deepArgs' });
    expect(existsSync(join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'catalog.json'))).toBe(false);
    expect(probe.process.exitCode).toBeNull();
    expect(probe.process.signalCode).toBeNull();
  });
});

describe('start-up of the real shell', () => {
  it('deletes the legacy portrait folder in the background and keeps the current cache', async () => {
    const cache = join(desktop.env.XDG_CACHE_HOME!, appIdentifier);
    mkdirSync(join(cache, 'portraits', 'nested'), { recursive: true });
    writeFileSync(join(cache, 'portraits', 'nested', '12.png'), 'old');
    mkdirSync(join(cache, 'portraits-256'), { recursive: true });
    writeFileSync(join(cache, 'portraits-256', '12.missing'), '');
    await probeReport();
    await eventually(async () => !existsSync(join(cache, 'portraits')), 10_000, 'the legacy folder to go');
    expect(existsSync(join(cache, 'portraits-256', '12.missing'))).toBe(true);
  });

  it('ends with the fatal message and a non-zero code when the shell cannot be built', async () => {
    running = launch(desktop, 'pnj-bridge-probe', { DISPLAY: '', WAYLAND_DISPLAY: '' });
    const code = await running.exited;
    expect(code).not.toBe(0);
    expect(running.output()).toMatch(/^error while running PNJ Veltra: .+/m);
  });
});

describe('the game-data API address given at run time (development builds)', () => {
  // A server of another origin, and what the probe page's policy mode could load from it.
  async function policyWith(apiBaseUrl: (origin: string) => string) {
    const requests: string[] = [];
    const foreign = createServer((request, response) => {
      requests.push(request.url ?? '');
      response.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/plain' });
      response.end('/* foreign */');
    });
    await new Promise<void>((listening) => foreign.listen(0, '127.0.0.1', listening));
    const origin = `http://127.0.0.1:${(foreign.address() as AddressInfo).port}`;
    try {
      const config = join(desktop.env.XDG_CONFIG_HOME!, appIdentifier);
      mkdirSync(config, { recursive: true });
      writeFileSync(join(config, 'settings.json'), JSON.stringify({ probe: 'policy', foreign: origin }));
      running = launch(desktop, 'pnj-bridge-probe', { PNJ_API_BASE_URL: apiBaseUrl(origin) });
      const report = JSON.parse(
        await eventually(async () => {
          const value = await clipboard(desktop);
          return value.includes('"probe":"policy"') ? value : undefined;
        }, 30_000, 'the policy report on the clipboard'),
      );
      const { frame: _frame, ...loads } = report.outcomes;
      return { loads, requests, output: running.output() };
    } finally {
      await new Promise((closed) => foreign.close(closed));
    }
  }

  it('admits its origin for the page\'s requests and for nothing else', async () => {
    const { loads, requests, output } = await policyWith((origin) => `${origin}/api/`);
    expect(loads).toEqual({ image: 'blocked', script: 'blocked', stylesheet: 'blocked', fetch: 'loaded' });
    expect(requests).toEqual(['/fetch']);
    expect(output).not.toContain('PNJ_API_BASE_URL is ignored');
  });

  it.each([
    ['a second directive', (origin: string) => `${origin}/; script-src ${origin}`],
    ['a line break', (origin: string) => `${origin}/\nX-Injected: 1/`],
    ['a quoted keyword', (origin: string) => `${origin}/'unsafe-eval'/`],
  ])('refuses a value with %s, says so on stderr and keeps the build\'s address', async (_case, hostile) => {
    const { loads, requests, output } = await policyWith(hostile);
    expect(loads).toEqual({ image: 'blocked', script: 'blocked', stylesheet: 'blocked', fetch: 'blocked' });
    expect(requests).toEqual([]);
    expect(output).toMatch(/PNJ_API_BASE_URL is ignored because .+; the build's http:\/\/127\.0\.0\.1:\d+\/ is used/);
  });
});
