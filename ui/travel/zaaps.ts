import type { CatalogIndex, IndexedZaap, Place } from '../gamedata/catalogIndex';
import { localName, mapDistance, positionKey, type Point } from '../gamedata/text';
import { recordEntry, recordKey, type Settings } from '../settings/document';
import type { Language } from '../settings/language';
import type { Messages } from '../settings/messages';
import { collatorFor } from './collation';
import { ZAAP_FALLBACK_NAME, type ListItem } from './items';

/** The zaap's sub-area name in the language, or "Zaap" when no known zaap stands there or it has no name. */
export function zaapName(base: CatalogIndex, zaap: Point | null | undefined, lang: Language): string {
  const found = zaap ? base.zaapAt.get(positionKey(zaap)) : undefined;
  return localName(found?.subArea, lang) || ZAAP_FALLBACK_NAME;
}

/**
 * The zaap the item menu shows as advised: an own position's place zaap; for NPCs and zaaps
 * the zaap of the origin, so a corrected NPC still names the advice for its catalog position.
 */
export function advisedZaapOf(item: ListItem): Point | null {
  const place = item.kind === 'position' ? item.positions[0] : item.origin;
  return place?.zaap ?? null;
}

/** The zaap the user chose for the item, or null when it follows the advice. */
export function ownZaapChoice(item: ListItem, settings: Settings): Point | null {
  if (item.kind === 'position') {
    return settings.customs.find((custom) => custom.id === item.id)?.zaap ?? null;
  }
  return recordEntry(settings.zaapFor, recordKey(item.id)) ?? null;
}

const MAIN_WORLD_POINT = { x: 0, y: 0 };

/** The world map whose zaaps a chooser lists first: the given zaap's, else the place's, else the main one. */
export function listWorld(base: CatalogIndex, place: Place | null | undefined, zaap: Point | null | undefined): number | null {
  const known = zaap ? base.zaapAt.get(positionKey(zaap)) : undefined;
  if (known) return known.worldMap;
  return base.picker.worldOf(place ?? MAIN_WORLD_POINT);
}

export interface ZaapAtDistance {
  readonly zaap: IndexedZaap;
  readonly distance: number;
}

/**
 * The zaaps of one world map (or, with `others`, of every other world map), nearest first;
 * equal distances by name in the language, then in index order.
 */
export function zaapsByDistance(
  base: CatalogIndex,
  from: Point,
  world: number | null,
  lang: Language,
  others = false,
): ZaapAtDistance[] {
  const collator = collatorFor(lang);
  const candidates = base.zaaps
    .filter((zaap) => (zaap.worldMap === world) !== others)
    .map((zaap) => ({ zaap, distance: mapDistance(zaap, from), name: zaapName(base, zaap, lang) }));
  candidates.sort((a, b) => a.distance - b.distance || collator.compare(a.name, b.name));
  return candidates.map(({ zaap, distance }) => ({ zaap, distance }));
}

/** The area name most of the world map's zaaps stand in (first counted wins ties), else "World n". */
export function worldName(base: CatalogIndex, world: number, lang: Language, messages: Pick<Messages, 'world'>): string {
  const counts = new Map<string, number>();
  for (const zaap of base.zaaps) {
    if (zaap.worldMap !== world) continue;
    const name = localName(zaap.area, lang);
    if (name) counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  let best = '';
  let bestCount = 0;
  for (const [name, count] of counts) {
    if (count > bestCount) {
      best = name;
      bestCount = count;
    }
  }
  return best || messages.world({ world });
}
