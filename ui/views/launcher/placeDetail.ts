import { localName, positionKey } from '../../gamedata/text';
import type { Language } from '../../settings/language';
import type { Messages } from '../../settings/messages';
import type { ListItem } from '../../travel/items';

/** The place detail of a tile's tooltip: own position, sub-area (else area) of an NPC, area of a zaap. */
export function placeDetail(item: ListItem, lang: Language, t: Pick<Messages, 'customPosition'>): string {
  if (item.kind === 'position') return t.customPosition;
  const place = item.positions[0];
  if (!place) return '';
  if (item.kind === 'npc') return localName(place.subArea, lang) || localName(place.area, lang);
  return localName(place.area, lang);
}

/** The tile's tooltip: the name, then ", " and the place detail when there is one. */
export function tileTooltip(item: ListItem, lang: Language, t: Pick<Messages, 'customPosition'>): string {
  const detail = placeDetail(item, lang, t);
  return detail ? `${item.name}, ${detail}` : item.name;
}

/**
 * What a tile's accessible name tells after the name: ", " and the place detail when there is one,
 * then the coordinates as the game writes them, so tiles of the same name are told apart by ear too.
 */
export function tilePlace(item: ListItem, lang: Language, t: Pick<Messages, 'customPosition'>): string {
  const detail = placeDetail(item, lang, t);
  const main = item.positions[0];
  return `${detail ? `, ${detail}` : ''}${main ? ` [${positionKey(main)}]` : ''}`;
}

/** What a tile shows beside its name to be told apart from tiles of the same name, and the text of it. */
export interface TileTell {
  kind: 'place' | 'coords';
  text: string;
}

/**
 * For each item whose name another item of the list shares, what tells it apart there: its place
 * detail when no other of that name has the same, else its coordinates. Items that nothing tells
 * apart (the same place twice) show their coordinates, or their place detail when they have no
 * position; an item with neither shows nothing.
 */
export function tileTells(
  items: readonly ListItem[],
  lang: Language,
  t: Pick<Messages, 'customPosition'>,
): ReadonlyMap<ListItem, TileTell> {
  const byName = new Map<string, ListItem[]>();
  for (const item of items) {
    const group = byName.get(item.name);
    if (group) group.push(item);
    else byName.set(item.name, [item]);
  }
  const tells = new Map<ListItem, TileTell>();
  for (const group of byName.values()) {
    if (group.length < 2) continue;
    const places = group.map((item) => placeDetail(item, lang, t));
    const coords = group.map((item) => (item.positions[0] ? positionKey(item.positions[0]) : ''));
    const count = (values: string[], value: string) => values.filter((other) => other === value).length;
    group.forEach((item, i) => {
      const place = places[i];
      const cell = coords[i];
      if (place !== '' && count(places, place) === 1) tells.set(item, { kind: 'place', text: differingEnd(place, places) });
      else if (cell !== '') tells.set(item, { kind: 'coords', text: cell });
      else if (place !== '') tells.set(item, { kind: 'place', text: place });
    });
  }
  return tells;
}

/**
 * A place name cut to the words that set it apart from the others it is shown among: the leading
 * words it shares with one of them ("Gorges de" of "Gorges de Sombrefonds" beside "Gorges de
 * Grigoval") give way to an ellipsis, so a narrow tile shows the part that differs.
 */
export function differingEnd(place: string, others: readonly string[]): string {
  const words = place.split(' ');
  let shared = 0;
  for (const other of others) {
    if (other === place) continue;
    const otherWords = other.split(' ');
    let common = 0;
    while (common < words.length - 1 && words[common] === otherWords[common]) common += 1;
    shared = Math.max(shared, common);
  }
  // A word joiner keeps the ellipsis on the line of the word it stands before.
  return shared === 0 ? place : `…\u2060${words.slice(shared).join(' ')}`;
}
