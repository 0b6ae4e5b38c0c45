// The catalog's items as one object per NPC, made the plain way, and a search that filters and
// sorts them per query: what the compact index must answer exactly like.
import { NAME_LANGUAGES, type Catalog, type LocalizedNames } from '../../gamedata/catalog';
import { adviseForCorrection, type CatalogIndex, type Place } from '../../gamedata/catalogIndex';
import { fold, foldJoined, localName } from '../../gamedata/text';
import { DEFAULT_COLOR, type Settings } from '../../settings/document';
import type { Language } from '../../settings/language';
import { messagesFor } from '../../settings/messages';
import { collatorFor } from '../collation';
import { parseCoords } from '../coords';
import type { ItemKind, ListItem } from '../items';
import { closeness } from '../search';

const EMPTY: LocalizedNames = { fr: '', en: '', de: '', es: '', pt: '' };

function namesInOrder(names: LocalizedNames): string[] {
  return NAME_LANGUAGES.map((language) => names[language]);
}

/** NPC items straight from the catalog's objects; zone and zaap advice from the index's picker. */
export function referenceNpcItems(catalog: Catalog, index: CatalogIndex, settings: Pick<Settings, 'fixes'>, lang: Language): ListItem[] {
  const subAreas = new Map(catalog.subAreas.map((subArea) => [subArea.id, subArea]));
  const areas = new Map(catalog.areas.map((area) => [area.id, area]));
  return catalog.npcs.map((npc) => {
    const positions = npc.positions.map(({ x, y, worldMap, subAreaId }): Place => {
      const subArea = subAreas.get(subAreaId);
      const zaap = index.picker.pick({ x, y, worldMap, subAreaId });
      return {
        x,
        y,
        worldMap,
        subAreaId,
        areaId: subArea?.areaId ?? null,
        subArea: subArea?.name ?? EMPTY,
        area: (subArea && areas.get(subArea.areaId)?.name) ?? EMPTY,
        zaap: zaap ? { x: zaap.x, y: zaap.y } : null,
      };
    });
    const zoneTexts = new Set(positions.flatMap((place) => [...namesInOrder(place.subArea ?? EMPTY), ...namesInOrder(place.area ?? EMPTY)]));
    const zones = foldJoined(zoneTexts);
    const own = foldJoined([String(npc.id), ...namesInOrder(npc.names)]);
    const origin = positions[0] ?? null;
    const fix = Object.hasOwn(settings.fixes, String(npc.id)) ? settings.fixes[String(npc.id)] : undefined;
    const moved: Place[] = fix
      ? [
          { ...(origin ?? {}), x: fix.x, y: fix.y, zaap: adviseForCorrection(index, origin, fix.x, fix.y) },
          ...positions.slice(1),
        ]
      : positions;
    return {
      id: npc.id,
      kind: 'npc',
      name: localName(npc.names, lang) || messagesFor(lang).npcFallback({ id: npc.id }),
      icon: 'orb',
      color: DEFAULT_COLOR,
      positions: moved,
      origin,
      searchKey: zones === '' ? own : `${own} ${zones}`,
    };
  });
}

const KIND_ORDER: Record<ItemKind, number> = { position: 0, zaap: 1, npc: 2 };

/**
 * Every match, sorted by kind, closeness of the name, having a place, name, then list order. The
 * list is ranked by name once: the collator is the slow part of a sort.
 */
export function referenceSearcher(items: readonly ListItem[], lang: Language): (query: string) => ListItem[] {
  const collator = collatorFor(lang);
  const byName = items.map((_, listIndex) => listIndex).sort((a, b) => collator.compare(items[a].name, items[b].name) || a - b);
  const nameRank = new Array<number>(items.length);
  byName.forEach((listIndex, rank) => (nameRank[listIndex] = rank));
  const foldedNames = items.map((item) => fold(item.name));
  return (query) => {
    const cell = parseCoords(query);
    const foldedQuery = fold(query);
    if (cell === null && foldedQuery === '') return [];
    const words = foldedQuery.split(' ');
    const closenessOf = (listIndex: number) => (cell ? 0 : closeness(foldedNames[listIndex], foldedQuery));
    const unplaced = (listIndex: number) => (items[listIndex].positions.length > 0 ? 0 : 1);
    return items
      .map((_, listIndex) => listIndex)
      .filter((listIndex) =>
        cell
          ? items[listIndex].positions.some((place) => place.x === cell.x && place.y === cell.y)
          : words.every((word) => items[listIndex].searchKey.includes(word)),
      )
      .sort(
        (a, b) =>
          KIND_ORDER[items[a].kind] - KIND_ORDER[items[b].kind] ||
          closenessOf(a) - closenessOf(b) ||
          unplaced(a) - unplaced(b) ||
          nameRank[a] - nameRank[b],
      )
      .map((listIndex) => items[listIndex]);
  };
}
