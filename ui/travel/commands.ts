import type { Place } from '../gamedata/catalogIndex';
import type { Point } from '../gamedata/text';
import { recordEntry, recordKey, type Settings } from '../settings/document';
import type { ActionKind } from '../settings/messages';
import { usesZaap } from '../settings/reads';
import { bracketCoords } from './coords';
import type { ListItem } from './items';
import { cleanName, routeText, travelCommand, zaapCommand } from './route';

/**
 * The zaap the item goes through from one of its places (its first by default): for an NPC's
 * first place the user's `zaapFor` choice wins; otherwise the place's own zaap, which for own
 * positions already holds the user's choice. Null when there is no such place or no zaap.
 */
export function itemZaap(item: ListItem, settings: Settings, place: Place | undefined = item.positions[0]): Point | null {
  if (place === undefined) return null;
  if (item.kind === 'npc' && place === item.positions[0]) {
    const chosen = recordEntry(settings.zaapFor, recordKey(item.id));
    if (chosen) return chosen;
  }
  return place.zaap;
}

/** The text a copy action puts on the clipboard, for one of the item's places (its first by default). */
export function copyText(
  item: ListItem,
  action: ActionKind,
  settings: Settings,
  place: Place | undefined = item.positions[0],
): string {
  if (action === 'name' || place === undefined) return cleanName(item.name);
  switch (action) {
    case 'pos':
      return bracketCoords(place);
    case 'go':
      return routeText(place, itemZaap(item, settings, place), usesZaap(settings, item), settings.antiLag);
    case 'both':
      return routeText(place, itemZaap(item, settings, place), true, settings.antiLag);
    case 'zaap': {
      const zaap = itemZaap(item, settings, place);
      return zaap ? zaapCommand(zaap) : travelCommand(place);
    }
    case 'travel':
      return travelCommand(place);
  }
}
