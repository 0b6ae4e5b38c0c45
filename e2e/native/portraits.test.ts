// The real shell's `portrait` scheme seen from its page: pictures fetched from a private
// simulator, the disk cache they land in, and a later start served from that cache alone.
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startSimulator, type Simulator, type SimulatorStats } from '../../tools/veltra-sim/simulator';
import { appIdentifier, clipboard, eventually, launch, startDesktop, windowOf, type Desktop, type Overlay } from './support/desktop';

const portraitKinds = ['npc', 'lookRenderer', 'portraitCache'];

type Outcome = { result: 'loaded'; width: number; height: number } | { result: 'error' | 'timeout' };

interface NpcSources {
  id: number;
  drawn: Buffer | null;
  cached: Buffer | null;
}

const hex = (text: string) => Buffer.from(text, 'utf8').toString('hex');

async function bytesOrNull(url: string): Promise<Buffer | null> {
  const response = await fetch(url);
  return response.status === 200 ? Buffer.from(await response.arrayBuffer()) : null;
}

/** What each outside source holds for one NPC, asked of the simulator directly. */
async function sourcesOf(simulator: Simulator, id: number): Promise<NpcSources> {
  const lookup = await fetch(`${simulator.baseUrl}/npcs/${id}?$select[]=look`);
  const look: unknown = lookup.ok ? ((await lookup.json()) as { look?: unknown }).look : undefined;
  const drawn =
    typeof look === 'string'
      ? await bytesOrNull(`${simulator.baseUrl}/veltra/renderer/look/${hex(look)}/full/1/256_256-0.png`)
      : null;
  return { id, drawn, cached: await bytesOrNull(`${simulator.baseUrl}/cached_renderer/npc/${id}.png`) };
}

/** One real NPC of each kind: drawn by the look renderer, only in the portrait cache, with no portrait at all. */
async function pickNpcs(simulator: Simulator): Promise<{ drawn: NpcSources; cachedOnly: NpcSources; none: NpcSources }> {
  const found: Partial<Record<'drawn' | 'cachedOnly' | 'none', NpcSources>> = {};
  for (let skip = 0; skip < 1000 && !(found.drawn && found.cachedOnly && found.none); skip += 50) {
    const page = (await (await fetch(`${simulator.baseUrl}/npcs?$select[]=id&$sort[id]=1&$limit=50&$skip=${skip}`)).json()) as {
      data: { id: number }[];
    };
    // The data set sprinkles in malformed records; only ids the scheme accepts are of use.
    for (const { id } of page.data.filter(({ id }) => Number.isInteger(id) && id > 0)) {
      const sources = await sourcesOf(simulator, id);
      const kind = sources.drawn ? 'drawn' : sources.cached ? 'cachedOnly' : 'none';
      found[kind] ??= sources;
    }
  }
  if (!found.drawn || !found.cachedOnly || !found.none) throw new Error('the simulator has no NPC of every portrait kind');
  return { drawn: found.drawn, cachedOnly: found.cachedOnly, none: found.none };
}

function requestsAbout(stats: SimulatorStats): number {
  return portraitKinds.reduce((sum, kind) => sum + (stats.byKind[kind] ?? 0), 0);
}

describe('portraits through the real shell', () => {
  let desktop: Desktop;
  let simulator: Simulator;
  let running: Overlay | null = null;
  let npcs: Awaited<ReturnType<typeof pickNpcs>>;
  let paths: Record<string, string>;
  let firstReport: Record<string, Outcome>;
  let firstStats: SimulatorStats;
  const portraitFolder = () => join(desktop.env.XDG_CACHE_HOME!, appIdentifier, 'portraits-256');

  async function stopProbe(): Promise<void> {
    running?.process.kill();
    await running?.exited;
    running = null;
    await desktop.x('xclip', '-selection', 'clipboard', '-i', '/dev/null').catch(() => undefined);
  }

  /** Starts the probe in its portrait scenario and gives the outcome of each requested path. */
  async function probePortraits(): Promise<Record<string, Outcome>> {
    running = launch(desktop, 'pnj-bridge-probe', {
      PNJ_API_BASE_URL: `${simulator.baseUrl}/`,
      PNJ_LOOK_RENDERER_BASE: simulator.baseUrl,
      PNJ_PORTRAIT_CACHE_BASE: simulator.baseUrl,
    });
    await windowOf(desktop);
    const text = await eventually(
      async () => {
        const value = await clipboard(desktop);
        return value.includes('"portraits"') ? value : undefined;
      },
      120_000,
      'the portrait report on the clipboard',
    );
    return (JSON.parse(text) as { portraits: Record<string, Outcome> }).portraits;
  }

  beforeAll(async () => {
    desktop = await startDesktop();
    simulator = await startSimulator();
    npcs = await pickNpcs(simulator);
    await simulator.reset();
    paths = {
      drawn: String(npcs.drawn.id),
      cachedOnly: `${npcs.cachedOnly.id}.png`,
      none: String(npcs.none.id),
      empty: '',
    };
    const config = join(desktop.env.XDG_CONFIG_HOME!, appIdentifier);
    mkdirSync(config, { recursive: true });
    writeFileSync(join(config, 'settings.json'), JSON.stringify({ probe: 'portraits', paths: Object.values(paths) }));
    firstReport = await probePortraits();
    firstStats = await simulator.stats();
    await stopProbe();
  }, 240_000);

  afterAll(async () => {
    if (running) await stopProbe();
    await simulator?.stop();
    await desktop?.stop();
  });

  test.each([
    { case: 'an NPC the look renderer draws is shown and its picture stored', key: 'drawn', source: 'drawn' },
    { case: 'an NPC only the portrait cache has, asked with ".png", is shown and stored', key: 'cachedOnly', source: 'cached' },
  ] as const)('$case', ({ key, source }) => {
    const npc = npcs[key];
    expect(firstReport[paths[key]]).toEqual({ result: 'loaded', width: 32, height: 32 });
    expect(readFileSync(join(portraitFolder(), `${npc.id}.png`)).equals(npc[source]!)).toBe(true);
    expect(existsSync(join(portraitFolder(), `${npc.id}.missing`))).toBe(false);
  });

  test('an NPC without any portrait fails to load and is remembered as missing', () => {
    expect(firstReport[paths.none]).toEqual({ result: 'error' });
    expect(readFileSync(join(portraitFolder(), `${npcs.none.id}.missing`)).length).toBe(0);
    expect(existsSync(join(portraitFolder(), `${npcs.none.id}.png`))).toBe(false);
  });

  test('an empty id fails to load without a request or a file for it', () => {
    expect(firstReport['']).toEqual({ result: 'error' });
    expect(readdirSync(portraitFolder()).sort()).toEqual(
      [`${npcs.drawn.id}.png`, `${npcs.cachedOnly.id}.png`, `${npcs.none.id}.missing`].sort(),
    );
    const targets = firstStats.recent.map(({ target }) => target);
    expect(targets.filter((target) => /\/npcs\/\?|\/npc\/\.png/.test(target))).toEqual([]);
    // The three real ids went out; nothing else about portraits did.
    expect(targets.filter((target) => /\/npcs\/\d/.test(target)).length).toBe(3);
  });

  test('a later start shows the stored pictures without asking any source again', async () => {
    await simulator.reset();
    const report = await probePortraits();
    const stats = await simulator.stats();
    await stopProbe();

    expect(report).toEqual(firstReport);
    expect(requestsAbout(stats)).toBe(0);
    expect(stats.total).toBe(0);
  }, 180_000);
});
