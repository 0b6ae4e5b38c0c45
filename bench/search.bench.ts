// Search per keystroke and the item rebuild after a settings change, over a full-size catalog.
// Figures are printed, never asserted: the machines running this are shared and noisy.
import { expect, test } from 'vitest';
import type { Catalog, CatalogArea, CatalogNpc, CatalogSubArea, LocalizedNames, MapPosition } from '../ui/gamedata/catalog';
import { buildIndex } from '../ui/gamedata/catalogIndex';
import { defaultSettings, type CustomPosition, type Settings } from '../ui/settings/document';
import { buildItems } from '../ui/travel/items';
import { searchItems } from '../ui/travel/search';
import { median, percentile } from './support/stats';

const NPC_COUNT = 4200;
const SUB_AREA_COUNT = 700;
const AREA_COUNT = 60;
const ZAAP_COUNT = 130;
const OWN_POSITIONS = 100;

/** Small deterministic generator, so every run measures the same catalog. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const next = random(20260301);
const between = (low: number, high: number) => low + Math.floor(next() * (high - low + 1));
const oneOf = <T>(choices: readonly T[]): T => choices[Math.floor(next() * choices.length)];

const SYLLABLES = ['ma', 'ri', 'ka', 'lo', 'ta', 'mé', 'zo', 'ïa', 'bo', 'dra', 'gon', 'el', 'sa', 'fu', 'nö', 'pe', 'ro', 'ché', 'qu', 'an', 'tu', 'vé', 'ß', 'œu'];
const TITLES: Record<keyof LocalizedNames, string[]> = {
  fr: ['Maître', 'Dame', 'Capitaine', 'Garde', 'Vieux', 'Sœur', 'Frère', 'l’Apprenti'],
  en: ['Master', 'Lady', 'Captain', 'Guard', 'Old', 'Sister', 'Brother', 'the Apprentice'],
  de: ['Meister', 'Dame', 'Kapitän', 'Wächter', 'Alter', 'Schwester', 'Bruder', 'Lehrling'],
  es: ['Maestro', 'Dama', 'Capitán', 'Guardia', 'Viejo', 'Hermana', 'Hermano', 'Aprendiz'],
  pt: ['Mestre', 'Dama', 'Capitão', 'Guarda', 'Velho', 'Irmã', 'Irmão', 'Aprendiz'],
};
const LANGS = ['fr', 'en', 'de', 'es', 'pt'] as const;

function word(): string {
  const text = Array.from({ length: between(2, 4) }, () => oneOf(SYLLABLES)).join('');
  return text[0].toUpperCase() + text.slice(1);
}

function npcNames(): LocalizedNames {
  const own = next() < 0.2 ? `${word()}-${word()}` : word();
  const title = between(0, TITLES.fr.length - 1);
  const names = {} as LocalizedNames;
  for (const lang of LANGS) {
    // Some languages miss a name, as the game data does.
    names[lang] = next() < 0.08 ? '' : next() < 0.5 ? `${TITLES[lang][title]} ${own}` : own;
  }
  return names;
}

function zoneNames(kind: string): LocalizedNames {
  const base = `${word()} ${next() < 0.3 ? 'd’' : ''}${word()}`;
  return { fr: `${kind} ${base}`, en: `${base} ${kind}`, de: `${base}${kind.toLowerCase()}`, es: `${kind} de ${base}`, pt: `${kind} do ${base}` };
}

function generateCatalog(): Catalog {
  const areas: CatalogArea[] = Array.from({ length: AREA_COUNT }, (_, i) => ({ id: i + 1, name: zoneNames('Terres') }));
  const worldOfArea = (areaId: number) => (areaId <= 40 ? 1 : areaId <= 52 ? 2 : areaId <= 57 ? 3 : 4);
  const zaaps: MapPosition[] = [];
  const subAreas: CatalogSubArea[] = Array.from({ length: SUB_AREA_COUNT }, (_, i) => {
    const areaId = between(1, AREA_COUNT);
    return { id: i + 1, areaId, zaapMapId: null, name: zoneNames('Forêt') };
  });
  for (let i = 0; i < ZAAP_COUNT; i++) {
    const subArea = subAreas[i * 5];
    const mapId = 500_000 + i;
    zaaps.push({ x: between(-90, 40), y: between(-70, 50), mapId, worldMap: worldOfArea(subArea.areaId), subAreaId: subArea.id });
    if (next() < 0.7) subArea.zaapMapId = mapId;
  }
  const npcs: CatalogNpc[] = Array.from({ length: NPC_COUNT }, (_, i) => ({
    id: 1000 + i * 7,
    names: npcNames(),
    positions: Array.from({ length: next() < 0.15 ? 0 : between(1, 6) }, () => {
      const subArea = oneOf(subAreas);
      return {
        x: between(-90, 40),
        y: between(-70, 50),
        mapId: between(1, 9_000_000),
        worldMap: worldOfArea(subArea.areaId),
        subAreaId: subArea.id,
      };
    }),
  }));
  return { format: 1, version: 'bench', fetchedAt: '2026-03-01T18:04:09.512Z', npcs, zaaps, subAreas, areas };
}

function ownPositions(): CustomPosition[] {
  return Array.from({ length: OWN_POSITIONS }, (_, i) => ({
    id: `c${(1_700_000_000_000 + i).toString(36)}`,
    kind: 'position',
    name: `${oneOf(['Maison', 'Atelier', 'Ferme', 'Champ', 'Mine'])} ${word()}`,
    x: between(-90, 40),
    y: between(-70, 50),
    icon: 'house',
    color: '#007fdb',
    zaap: null,
  }));
}

function realisticQueries(catalog: Catalog): string[] {
  const queries: string[] = [];
  const named = catalog.npcs.filter((npc) => npc.names.fr && npc.positions.length > 0);
  for (let i = 0; i < 18; i++) queries.push(oneOf(named).names.fr.slice(0, between(4, 12)).toLowerCase());
  for (let i = 0; i < 6; i++) queries.push(oneOf(named).names.de);
  for (let i = 0; i < 4; i++) queries.push(oneOf(named).names.en.toUpperCase());
  for (let i = 0; i < 8; i++) queries.push(oneOf(catalog.subAreas).name.fr);
  for (let i = 0; i < 3; i++) queries.push(`${oneOf(catalog.areas).name.fr.split(' ')[1]} ${oneOf(named).names.fr.slice(0, 3)}`);
  for (let i = 0; i < 8; i++) {
    const { x, y } = oneOf(oneOf(named).positions);
    queries.push(oneOf([`${x},${y}`, `[${x}; ${y}]`, `${x} ${y}`]));
  }
  queries.push('zaap', String(oneOf(catalog.npcs).id), 'position perso');
  return queries;
}

const micro = (ms: number) => `${(ms * 1000).toFixed(1)} µs`;

test('search per keystroke and item rebuild over a full-size catalog', () => {
  const catalog = generateCatalog();
  const settings: Settings = {
    ...defaultSettings('fr'),
    customs: ownPositions(),
    fixes: Object.fromEntries(catalog.npcs.slice(0, 20).map((npc) => [String(npc.id), { x: 1, y: 1 }])),
  };

  let started = performance.now();
  const base = buildIndex(catalog);
  const indexMs = performance.now() - started;
  started = performance.now();
  const collection = buildItems(base, settings, 'fr');
  const firstBuildMs = performance.now() - started;

  const queries = realisticQueries(catalog);
  const keystrokes = queries.flatMap((query) => Array.from(query, (_, i) => query.slice(0, i + 1)));
  // Warm up the engine before measuring.
  for (const text of keystrokes) searchItems(collection.items, text, 'fr');

  const times: number[] = [];
  const firstKeystrokeTimes: number[] = [];
  let found = 0;
  for (let round = 0; round < 5; round++) {
    for (const text of keystrokes) {
      started = performance.now();
      found += searchItems(collection.items, text, 'fr').length;
      const elapsed = performance.now() - started;
      times.push(elapsed);
      if (text.length === 1) firstKeystrokeTimes.push(elapsed);
    }
  }
  times.sort((a, b) => a - b);
  firstKeystrokeTimes.sort((a, b) => a - b);

  // Reference: the bare floor of a search, one substring test per prepared key and nothing else.
  const floorTimes: number[] = [];
  const keys = collection.items.map((item) => item.searchKey);
  let floorHits = 0;
  for (const text of keystrokes) {
    started = performance.now();
    for (const key of keys) if (key.includes(text)) floorHits++;
    floorTimes.push(performance.now() - started);
  }

  let changed = settings;
  const rebuildTimes: number[] = [];
  for (let i = 0; i < 200; i++) {
    changed = { ...changed, zaapOn: { ...changed.zaapOn, [String(catalog.npcs[i].id)]: i % 2 === 0 } };
    started = performance.now();
    buildItems(base, changed, 'fr');
    rebuildTimes.push(performance.now() - started);
  }

  started = performance.now();
  buildItems(base, settings, 'en');
  const languageSwitchMs = performance.now() - started;

  const keystrokeMedian = percentile(times, 0.5);
  console.log(
    [
      `catalog: ${catalog.npcs.length} NPCs, ${catalog.zaaps.length} zaaps, ${OWN_POSITIONS} own positions, ${collection.items.length} items, ${(keys.join('').length / 1e6).toFixed(1)} M characters of search keys`,
      `queries: ${queries.length}, keystrokes measured: ${times.length}`,
      `search per keystroke: median ${micro(keystrokeMedian)}, p99 ${micro(percentile(times, 0.99))}, max ${micro(times[times.length - 1])}`,
      `first keystroke of a query: median ${micro(percentile(firstKeystrokeTimes, 0.5))}, max ${micro(firstKeystrokeTimes[firstKeystrokeTimes.length - 1])}`,
      `reference, one substring test per key over all keys: median ${micro(median(floorTimes))}, p99 ${micro(percentile(floorTimes, 0.99))}`,
      `ratios to the reference median: search median ${(keystrokeMedian / median(floorTimes)).toFixed(2)}, search p99 ${(percentile(times, 0.99) / median(floorTimes)).toFixed(2)}`,
      `buildItems after a settings change: median ${micro(median(rebuildTimes))}, max ${micro(Math.max(...rebuildTimes))}`,
      `first buildItems for a language: ${firstBuildMs.toFixed(1)} ms (fr), ${languageSwitchMs.toFixed(1)} ms (switch to en); buildIndex ${indexMs.toFixed(1)} ms`,
    ].join('\n'),
  );
  expect(found + floorHits).toBeGreaterThan(0);
});
