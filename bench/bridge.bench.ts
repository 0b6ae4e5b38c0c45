// The stored catalog's road from disk through the native side into page script, and back,
// for a catalog of several megabytes, against JSON.parse of the same text in the same page.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect, it } from 'vitest';
import { appIdentifier, clipboard, eventually, launch, startDesktop, windowOf } from '../e2e/native/support/desktop';


/** A catalog-shaped document of about `megabytes` MB: the bridge does not look inside it. */
function largeCatalog(megabytes: number) {
  const npcs = [];
  for (let id = 1, bytes = 0; bytes < megabytes * 1_000_000; id++) {
    const npc = {
      id,
      names: { fr: `Pnj numéro ${id}`, en: `Npc number ${id}`, de: `Npc Nummer ${id}`, es: `Pnj número ${id}`, pt: `Pnj ${id}` },
      positions: [{ x: (id % 80) - 40, y: (id % 60) - 30, mapId: 1000 + id, subAreaId: id % 900, worldMap: 1 }],
    };
    npcs.push(npc);
    bytes += JSON.stringify(npc).length + 1;
  }
  return { format: 1, version: 'bench', fetchedAt: '2026-12-16T00:00:00.000Z', npcs, zaaps: [], subAreas: [], areas: [] };
}

it('catalog through the bridge vs JSON.parse in the page', async () => {
  const desktop = await startDesktop();
  const overlay = { current: null as ReturnType<typeof launch> | null };
  try {
    const config = join(desktop.env.XDG_CONFIG_HOME!, appIdentifier);
    const cache = join(desktop.env.XDG_CACHE_HOME!, appIdentifier);
    mkdirSync(config, { recursive: true });
    mkdirSync(cache, { recursive: true });
    writeFileSync(join(config, 'settings.json'), JSON.stringify({ probe: 'catalogRoad', rounds: 7 }));
    writeFileSync(join(cache, 'catalog.json'), JSON.stringify(largeCatalog(5)));
    overlay.current = launch(desktop, 'pnj-bridge-probe');
    await windowOf(desktop);
    const report = JSON.parse(
      await eventually(async () => {
        const text = await clipboard(desktop);
        return text.includes('catalogRoad') ? text : undefined;
      }, 120_000, 'the probe report'),
    );
    expect(report.bytes).toBeGreaterThan(0);
    console.log(
      `catalog of ${(report.bytes / 1e6).toFixed(1)} MB: load_catalog into page script ${report.loadMs.toFixed(0)} ms, ` +
        `JSON.parse in the page ${report.parseMs.toFixed(0)} ms (ratio ${(report.loadMs / report.parseMs).toFixed(2)}), ` +
        `fetched from the page's own scheme and parsed ${report.fetchMs.toFixed(0)} ms (ratio ${(report.fetchMs / report.parseMs).toFixed(2)}), ` +
        `save_catalog ${report.saveMs.toFixed(0)} ms (medians of 7)`,
    );
  } finally {
    overlay.current?.process.kill();
    await overlay.current?.exited;
    await desktop.stop();
  }
});
