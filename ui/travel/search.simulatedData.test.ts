// The compact index against one object per NPC, on the simulator's full-size catalog: every
// query, typed a letter at a time, finds the same items in the same order, made the same way.
import fc from 'fast-check';
import { beforeAll, describe, expect, test } from 'vitest';
import { validateCatalog, type Catalog } from '../gamedata/catalog';
import { buildIndex, type CatalogIndex } from '../gamedata/catalogIndex';
import { downloadCatalog } from '../gamedata/download';
import { fetchJson } from '../gamedata/request';
import { simulatedApiForFile } from '../gamedata/testing/simulatedApi';
import type { CustomPosition, Settings } from '../settings/document';
import { LANGUAGES, type Language } from '../settings/language';
import { buildItems, type ListItem } from './items';
import { RESULTS_LIMIT, searchItems } from './search';
import { referenceNpcItems, referenceSearcher } from './testing/objectReference';
import { custom, settingsWith } from './testing/fixture';

const api = simulatedApiForFile();
let catalog: Catalog;
let index: CatalogIndex;

beforeAll(async () => {
  const downloaded = await downloadCatalog(fetchJson, () => undefined, { baseUrl: api().apiBase });
  // As the page reads it: stored, parsed and checked.
  catalog = validateCatalog(JSON.parse(JSON.stringify(downloaded))) as Catalog;
  index = buildIndex(catalog);
}, 120_000);

// Thousands of searches over a full catalog, with the reference sorting each: minutes on a loaded machine.
const SLOW_MACHINE_MS = 600_000;
const TYPED_LETTERS = 8;

const summary = (item: ListItem) => [item.kind, item.id, item.name];
const whole = ({ id, kind, name, icon, color, positions, origin, searchKey }: ListItem) => ({ id, kind, name, icon, color, positions, origin, searchKey });

function referenceItems(settings: Settings, lang: Language): ListItem[] {
  const collection = buildItems(index, settings, lang);
  const own = settings.customs.map((position) => collection.byId.get(position.id) as ListItem);
  const zaaps = index.zaapEntries.map((entry) => collection.byId.get(`zaap-${entry.zaap.mapId}`) as ListItem);
  return [...own, ...referenceNpcItems(catalog, index, settings, lang), ...zaaps];
}

/** Queries players type: parts of names in any language and case, zones, ids, cells, and noise. */
function queries(): fc.Arbitrary<string> {
  const npcs = catalog.npcs;
  const placed = npcs.filter((npc) => npc.positions.length > 0);
  const namePart = fc
    .tuple(fc.constantFrom(...npcs), fc.constantFrom('fr', 'en', 'de', 'es', 'pt' as const), fc.nat(), fc.nat(), fc.boolean())
    .map(([npc, language, from, length, upper]) => {
      const name = npc.names[language];
      const start = name.length === 0 ? 0 : from % name.length;
      const part = name.slice(start, start + 1 + (length % 12));
      return upper ? part.toUpperCase() : part;
    });
  const zone = fc.constantFrom(...catalog.subAreas.map((subArea) => subArea.name.fr), ...catalog.areas.map((area) => area.name.de));
  const id = fc.constantFrom(...npcs).map((npc) => String(npc.id).slice(0, 3));
  const cellOfNpc = fc
    .constantFrom(...placed)
    .chain((npc) => fc.constantFrom(...npc.positions))
    .map(({ x, y }) => `${x},${y}`);
  const noise = fc.string({ unit: fc.constantFrom('a', 'e', 'é', 'o', 'œ', ' ', '’', '-', 'z', '1', 'ß'), maxLength: 6 });
  const single = fc.oneof(namePart, zone, id, cellOfNpc, noise, fc.constant('zaap'), fc.constant('position'));
  return fc.oneof({ weight: 3, arbitrary: single }, { weight: 1, arbitrary: fc.tuple(namePart, zone).map(([a, b]) => `${b} ${a}`) });
}

function settingsArbitrary(): fc.Arbitrary<Settings> {
  const fixed = fc.uniqueArray(fc.constantFrom(...catalog.npcs.slice(0, 400)), { maxLength: 4, selector: (npc) => npc.id });
  const own = fc.array(fc.tuple(fc.constantFrom('Maison', 'Atelier', 'Champ d’Éa'), fc.integer({ min: -80, max: 40 }), fc.integer({ min: -60, max: 40 })), { maxLength: 3 });
  return fc.tuple(fixed, own).map(([npcs, positions]) =>
    settingsWith({
      fixes: Object.fromEntries(npcs.map((npc, i) => [String(npc.id), { x: i - 2, y: 3 - i }])),
      customs: positions.map(([name, x, y], i): CustomPosition => custom(`c${i}`, name, x, y)),
    }),
  );
}

describe('search over the compact index on the simulated catalog', () => {
  test('finds what one object per NPC finds, in the same order, for every query typed a letter at a time', () => {
    fc.assert(
      fc.property(settingsArbitrary(), fc.constantFrom<Language>(...LANGUAGES), fc.array(queries(), { minLength: 1, maxLength: 2 }), (settings, lang, typed) => {
        const collection = buildItems(index, settings, lang);
        const search = referenceSearcher(referenceItems(settings, lang), lang);
        for (const query of typed) {
          for (let length = 1; length <= Math.min(query.length, TYPED_LETTERS); length++) {
            const text = query.slice(0, length);
            const found = searchItems(collection.items, text, lang);
            const expected = search(text);
            expect(found.map(summary), text).toEqual(expected.map(summary));
            expect(found.slice(0, RESULTS_LIMIT).map(whole), text).toEqual(expected.slice(0, RESULTS_LIMIT).map(whole));
          }
        }
      }),
      { numRuns: 30 },
    );
  }, SLOW_MACHINE_MS);

  test('every NPC item is made as one object per NPC makes it', () => {
    const settings = settingsWith({ fixes: { [String(catalog.npcs[3].id)]: { x: 1, y: 2 } } });
    for (const lang of LANGUAGES) {
      const collection = buildItems(index, settings, lang);
      const reference = referenceNpcItems(catalog, index, settings, lang);
      reference.forEach((expected, position) => {
        expect(whole(collection.items[position])).toEqual(whole(expected));
      });
    }
  }, SLOW_MACHINE_MS);
});
