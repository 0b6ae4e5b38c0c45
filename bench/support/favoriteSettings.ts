// The settings a measured start reads: the real case, an active profile of 20 favourites of every
// kind a player keeps (NPCs with one place and with several, own positions, zaaps), taken from the
// catalog the overlay stored, so the launcher draws its usual variety of tiles; or the empty case,
// the document a first start writes, with no favourite.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { appIdentifier, type Desktop } from '../../e2e/native/support/desktop';
import { defaultSettings, type CustomPosition, type ItemId, type Settings } from '../../ui/settings/document';
import { newCustomId } from '../../ui/settings/ids';
import { storedCatalogPath } from './overlayProbe';

export const FAVORITE_COUNT = 20;

/** What the launcher's profile holds, by kind; the NPCs of one place fill the rest. */
const MANY_PLACES_NPCS = 4;
const ZAAPS = 2;

/** The parts of a stored catalog the favourites are chosen from. */
interface StoredCatalog {
  npcs: { id: number; names: Record<string, string>; positions: unknown[] }[];
  zaaps: { x: number; y: number; mapId: number }[];
}

export interface FavoriteCase {
  settings: Settings;
  /** How many tiles the launcher shows for them. */
  tiles: number;
  /** "12 NPCs with one place, 4 with several, …", to print beside the figures. */
  description: string;
  /** The launcher's first frame an earlier start stored for these settings, staged with them when known. */
  firstFrame?: string;
}

/** `count` entries spread evenly over `list`, the first one included. */
function spread<T>(list: readonly T[], count: number): T[] {
  return Array.from({ length: count }, (_, i) => list[Math.floor((i * list.length) / count)]);
}

function storedCatalog(raw: unknown): StoredCatalog {
  const catalog = raw as Partial<StoredCatalog> | null;
  if (!catalog || !Array.isArray(catalog.npcs) || !Array.isArray(catalog.zaaps)) throw new Error('the stored catalog has no list of NPCs and zaaps');
  return catalog as StoredCatalog;
}

const named = (npc: StoredCatalog['npcs'][number]) => Object.values(npc.names ?? {}).some((name) => typeof name === 'string' && name.trim() !== '');

/** The real case's settings, chosen from the stored catalog the same way on every run. */
export function favoriteCase(raw: unknown): FavoriteCase {
  const catalog = storedCatalog(raw);
  const npcs = catalog.npcs.filter(named);
  const ownPositions: CustomPosition[] = [
    { id: newCustomId(Date.UTC(2026, 0, 5)), kind: 'position', name: 'Maison', x: 4, y: -18, icon: 'house', color: '#007fdb', zaap: null },
    { id: newCustomId(Date.UTC(2026, 0, 6)), kind: 'position', name: 'Forge de guilde', x: -2, y: 5, icon: 'anvil', color: '#ff7900', zaap: null },
  ];
  const manyPlaces = spread(npcs.filter((npc) => npc.positions.length > 1), MANY_PLACES_NPCS);
  const onePlace = spread(
    npcs.filter((npc) => npc.positions.length === 1),
    FAVORITE_COUNT - ownPositions.length - ZAAPS - MANY_PLACES_NPCS,
  );
  const zaaps = spread(catalog.zaaps, ZAAPS);
  const missing = [
    [manyPlaces, 'NPCs with several places'],
    [onePlace, 'NPCs with one place'],
    [zaaps, 'zaaps'],
  ].find(([chosen]) => (chosen as unknown[]).some((entry) => entry === undefined));
  if (missing) throw new Error(`the stored catalog has too few ${missing[1] as string} for ${FAVORITE_COUNT} favourites`);
  // An own position travels through a zaap of the catalog, as one set in its editor does.
  ownPositions[1] = { ...ownPositions[1], zaap: { x: zaaps[0].x, y: zaaps[0].y } };

  // Kinds mixed as a player adds them, not grouped: neighbouring tiles differ.
  const npcIds = [...onePlace, ...manyPlaces].map((npc) => npc.id);
  const others: ItemId[] = [...ownPositions.map((own) => own.id), ...zaaps.map((zaap) => `zaap-${zaap.mapId}`)];
  const favorites: ItemId[] = [];
  const every = Math.ceil(npcIds.length / others.length);
  npcIds.forEach((id, i) => {
    favorites.push(id);
    if (i % every === every - 1 && others.length > 0) favorites.push(others.shift()!);
  });
  favorites.push(...others);

  const empty = defaultSettings('fr');
  // One NPC's travel without its zaap, and one corrected place: tiles in those states too.
  const settings: Settings = {
    ...empty,
    profiles: [{ ...empty.profiles[0], favorites }],
    customs: ownPositions,
    zaapOn: { [String(onePlace[1].id)]: false },
    fixes: { [String(onePlace[2].id)]: { x: 1, y: 1 } },
  };
  return {
    settings,
    tiles: favorites.length,
    description: `${onePlace.length} NPCs with one place, ${manyPlaces.length} with several, ${ownPositions.length} own positions, ${zaaps.length} zaaps`,
  };
}

/** The document a first start writes: no favourite, so the launcher draws no tile. */
export const emptyCase: FavoriteCase = { settings: defaultSettings('fr'), tiles: 0, description: 'no favourite' };

/** Where the overlay of a private desktop keeps its settings. */
export function settingsPath(desktop: Desktop): string {
  return join(desktop.env.XDG_CONFIG_HOME!, appIdentifier, 'settings.json');
}

/** Where the overlay of a private desktop keeps the launcher's first frame, beside its catalog. */
export function firstFramePath(desktop: Desktop): string {
  return join(dirname(storedCatalogPath(desktop)), 'first-frame.json');
}

/**
 * Writes the case's settings for the overlay's next start, and its first frame when known; without
 * one the start reads the whole catalog first, as a start after a new catalog does.
 */
export function stageSettings(desktop: Desktop, staged: FavoriteCase): void {
  const file = settingsPath(desktop);
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, JSON.stringify(staged.settings));
  if (staged.firstFrame === undefined) rmSync(firstFramePath(desktop), { force: true });
  else writeFileSync(firstFramePath(desktop), staged.firstFrame);
}

/** The real case for this desktop, from the catalog its overlay stored. */
export function favoriteCaseOf(desktop: Desktop): FavoriteCase {
  return favoriteCase(JSON.parse(readFileSync(storedCatalogPath(desktop), 'utf8')));
}

/** The launcher's tile count of a probe's "interactive" line, checked against the case it should show. */
export function checkTiles(staged: FavoriteCase, shown: number): void {
  if (shown !== staged.tiles) throw new Error(`the launcher drew ${shown} tiles, not ${staged.tiles} (${staged.description}): the staged settings were not what it read`);
}
