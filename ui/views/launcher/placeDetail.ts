import { localName } from '../../gamedata/text';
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
