// What the catalog weighs in the page's JavaScript heap, by part, per NPC: the stored document as
// parsed, the checked catalog, the index, the prepared items of a language, the collection joined
// with the settings, the search tables, and what stays held once the start is over.
// Node's heap after a full collection stands in for the page's engine: the same objects, laid out
// by another engine, so the figures are close to the page's but not equal to them.
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { test } from 'vitest';
import { validateCatalog, type Catalog } from '../ui/gamedata/catalog';
import { startIndexBuild } from '../ui/gamedata/catalogIndex';
import { downloadCatalog } from '../ui/gamedata/download';
import { fetchJson } from '../ui/gamedata/request';
import { simulatedApiForFile } from '../ui/gamedata/testing/simulatedApi';
import { buildItems, itemForSettingsKey, prepareCatalogItems } from '../ui/travel/items';
import { RESULTS_LIMIT, searchItems } from '../ui/travel/search';
import { defaultSettings, type CustomPosition } from '../ui/settings/document';
import { median } from './support/stats';

const RUNS = 5;
const GOAL_BYTES_PER_NPC = 1024;
const FAVORITES = 20;
const OWN_POSITIONS = 10;
const QUERIES = ['a', 'ma', 'mar', 'zaap', 'foret', 'o'];

const api = simulatedApiForFile();

/** A full collection, with or without `--expose-gc` on the command line. */
function collector(): () => void {
  const exposed = (globalThis as { gc?: () => void }).gc;
  if (exposed) return exposed;
  setFlagsFromString('--expose-gc');
  return runInNewContext('gc') as () => void;
}

const collect = collector();

function heapAfterCollection(): number {
  // Two passes: the first may only finish weak maps' entries.
  collect();
  collect();
  return process.memoryUsage().heapUsed;
}

const PARTS = ['parsed document', 'checked catalog', 'index', 'prepared items (fr)', 'collection (buildItems)', 'search tables', 'held once started'] as const;
type Part = (typeof PARTS)[number];

function ownPositions(): CustomPosition[] {
  return Array.from({ length: OWN_POSITIONS }, (_, i) => ({
    id: `c${(1_700_000_000_000 + i).toString(36)}`,
    kind: 'position',
    name: `Maison ${i}`,
    x: i,
    y: -i,
    icon: 'house',
    color: '#007fdb',
    zaap: null,
  }));
}

/**
 * One start as the page goes through it, keeping each part alive while the next is built: the
 * heap's growth at each step is that part's weight. The parsed document and the checked catalog
 * are then let go as the page lets them go; the build stays referenced, as the page's start keeps it.
 */
function measureOnce(text: string): Record<Part, number> {
  const sizes = {} as Record<Part, number>;
  const base = heapAfterCollection();
  let parsed: unknown = JSON.parse(text);
  const afterParse = heapAfterCollection();
  sizes['parsed document'] = afterParse - base;
  let catalog: Catalog | null = validateCatalog(parsed);
  if (catalog === null) throw new Error('the downloaded catalog does not validate');
  parsed = null;
  const afterCheck = heapAfterCollection();
  sizes['checked catalog'] = afterCheck - base;
  const favorites = catalog.npcs.slice(0, FAVORITES).map((npc) => npc.id);
  const build = startIndexBuild(catalog);
  build.first(new Set(favorites));
  const index = build.advance(() => true);
  if (index === null) throw new Error('the index did not finish');
  const afterIndex = heapAfterCollection();
  sizes.index = afterIndex - afterCheck;
  prepareCatalogItems(index, 'fr');
  const afterItems = heapAfterCollection();
  sizes['prepared items (fr)'] = afterItems - afterIndex;
  const settings = { ...defaultSettings('fr'), customs: ownPositions(), fixes: { [String(favorites[0])]: { x: 1, y: 1 } } };
  const collection = buildItems(index, settings, 'fr');
  const shown = favorites.map((id) => itemForSettingsKey(collection, String(id)));
  const afterCollection = heapAfterCollection();
  sizes['collection (buildItems)'] = afterCollection - afterItems;
  const found = QUERIES.map((query) => searchItems(collection.items, query, 'fr').slice(0, RESULTS_LIMIT));
  const afterSearch = heapAfterCollection();
  sizes['search tables'] = afterSearch - afterCollection;
  catalog = null;
  sizes['held once started'] = heapAfterCollection() - base;
  // Kept reachable up to here, so that each figure above includes them.
  if (shown.length + found.length === 0 || build === null) throw new Error('unreachable');
  return sizes;
}

test('catalog weight in the page heap, by part, per NPC', async () => {
  const catalog = await downloadCatalog(fetchJson, () => undefined, { baseUrl: api().apiBase });
  const text = JSON.stringify(catalog);
  const npcCount = catalog.npcs.length;
  measureOnce(text);
  const runs = Array.from({ length: RUNS }, () => measureOnce(text));
  const perNpc = (part: Part) => median(runs.map((run) => run[part])) / npcCount;
  const spread = (part: Part) => {
    const values = runs.map((run) => run[part] / npcCount);
    return `${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)}`;
  };
  const held = perNpc('held once started');
  console.log(
    [
      `catalog memory: ${npcCount} NPCs, ${catalog.zaaps.length} zaaps, ${(text.length / 1e6).toFixed(2)} MB stored; node heap after full collections, medians of ${RUNS} runs, bytes per NPC (spread)`,
      ...PARTS.map((part) => `  ${part.padEnd(26)} ${perNpc(part).toFixed(0).padStart(6)} B  (${spread(part)})`),
      `held once started: ${held.toFixed(0)} B per NPC, ${((held * npcCount) / 2 ** 20).toFixed(1)} MiB, ratio ${(held / GOAL_BYTES_PER_NPC).toFixed(2)} to the goal of ${GOAL_BYTES_PER_NPC} B per NPC (goal ≤ 1.00)`,
    ].join('\n'),
  );
});
