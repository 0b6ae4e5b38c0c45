import type { CatalogIndex, Place } from '../gamedata/catalogIndex';
import { samePosition, type Point } from '../gamedata/text';
import type { Settings } from '../settings/document';
import type { Language } from '../settings/language';
import type { ActionKind, Messages } from '../settings/messages';
import { usesZaap } from '../settings/reads';
import { copyText, itemZaap } from './commands';
import { bracketCoords } from './coords';
import type { ListItem } from './items';
import { advisedZaapOf, listWorld, ownZaapChoice, zaapName, zaapsByDistance } from './zaaps';

/** How many nearby zaaps the item menu offers to choose from. */
export const ZAAP_MENU_SIZE = 8;

/** A zaap as the interface names it: its name, a space and its bracketed coordinates. */
export function describeZaap(base: CatalogIndex, zaap: Point | null, lang: Language): string {
  return [zaapName(base, zaap, lang), bracketCoords(zaap)].filter(Boolean).join(' ');
}

export interface CopyEntry {
  readonly action: ActionKind;
  readonly label: string;
  /** The very text the entry would copy. */
  readonly hint: string;
  readonly enabled: boolean;
}

const MENU_ACTIONS = ['both', 'travel', 'zaap', 'pos', 'name'] as const;

/** The copy entries of the item menu, in menu order, each hinted with what it copies. */
export function copyEntries(item: ListItem, settings: Settings, messages: Pick<Messages, 'actions'>): CopyEntry[] {
  const hasPlace = item.positions.length > 0;
  const hasZaap = itemZaap(item, settings) !== null;
  const enabled: Record<(typeof MENU_ACTIONS)[number], boolean> = {
    both: hasZaap,
    travel: hasPlace,
    zaap: hasZaap,
    pos: hasPlace,
    name: true,
  };
  return MENU_ACTIONS.map((action) => ({
    action,
    label: messages.actions[action],
    hint: copyText(item, action, settings),
    enabled: enabled[action],
  }));
}

export interface OtherPositionEntry {
  readonly place: Place;
  readonly label: string;
  readonly hint: string;
}

/** One "go" entry for every place of the item after its first. */
export function otherPositionEntries(
  item: ListItem,
  settings: Settings,
  messages: Pick<Messages, 'otherPosition'>,
): OtherPositionEntry[] {
  return item.positions.slice(1).map((place) => ({
    place,
    label: messages.otherPosition,
    hint: copyText(item, 'go', settings, place),
  }));
}

export interface RouteHint {
  /** The commands that lead to the target, each ending in its separator. */
  readonly lead: string;
  /** The route's last command. */
  readonly target: string;
}

/**
 * A route split before its last command. The routes of one item start with the same zaap commands
 * and differ in where they travel to, so a hint cut to fit its menu gives way in the lead and keeps
 * the target whole. Null for a text of one command, which has nothing to give way first.
 */
export function routeHint(route: string): RouteHint | null {
  // Routes join their commands with ";" (see routeText).
  const cut = route.lastIndexOf(';') + 1;
  return cut === 0 ? null : { lead: route.slice(0, cut), target: route.slice(cut) };
}

/** What the notice says after a copy: the route itself for "go" and "both", else what was copied. */
export function copyNotice(action: ActionKind, copied: string, messages: Pick<Messages, 'copied'>): string {
  return action === 'go' || action === 'both' ? copied : messages.copied[action];
}

export interface ZaapMenuEntry {
  readonly zaap: Point;
  readonly label: string;
  readonly hint: string;
  readonly marked: boolean;
}

export interface ZaapMenu {
  /** The entry that goes back to the advice; null when nothing is advised. */
  readonly advised: ZaapMenuEntry | null;
  readonly nearby: readonly ZaapMenuEntry[];
}

/** The change-zaap list: the advised entry, then the zaaps nearest to the item's first place. */
export function zaapMenu(
  base: CatalogIndex,
  item: ListItem,
  settings: Settings,
  lang: Language,
  messages: Pick<Messages, 'advised'>,
): ZaapMenu {
  const advisedZaap = advisedZaapOf(item);
  const ownChoice = ownZaapChoice(item, settings);
  const advised = advisedZaap && {
    zaap: advisedZaap,
    label: messages.advised,
    hint: zaapName(base, advisedZaap, lang),
    marked: ownChoice === null,
  };
  const first = item.positions[0];
  if (first === undefined) return { advised, nearby: [] };
  const nearby = zaapsByDistance(base, first, listWorld(base, first, advisedZaap), lang)
    .slice(0, ZAAP_MENU_SIZE)
    .map(({ zaap, distance }) => ({
      zaap: { x: zaap.x, y: zaap.y },
      label: zaapName(base, zaap, lang),
      hint: `${bracketCoords(zaap)} · ${distance}`,
      marked: samePosition(zaap, ownChoice),
    }));
  return { advised, nearby };
}

export interface GoThroughZaapEntry {
  readonly hint: string;
  readonly marked: boolean;
  readonly enabled: boolean;
  /** Hint of the change-zaap entry beside it. */
  readonly changeHint: string;
}

export function goThroughZaapEntry(
  base: CatalogIndex,
  item: ListItem,
  settings: Settings,
  lang: Language,
  messages: Pick<Messages, 'noZaapHere'>,
): GoThroughZaapEntry {
  const zaap = itemZaap(item, settings);
  return {
    hint: zaap ? zaapName(base, zaap, lang) : messages.noZaapHere,
    marked: zaap !== null && usesZaap(settings, item),
    enabled: zaap !== null,
    changeHint: bracketCoords(zaap),
  };
}

export interface ZaapToggleTexts {
  readonly pressed: boolean;
  readonly label: string;
  readonly tooltip: string;
}

/** Label and tooltip of the zaap button of a tile or row; null where no button is shown. */
export function zaapToggleTexts(
  base: CatalogIndex,
  item: ListItem,
  settings: Settings,
  lang: Language,
  messages: Pick<Messages, 'goThroughZaapAt' | 'zaapTicked' | 'zaapUnticked'>,
): ZaapToggleTexts | null {
  const zaap = itemZaap(item, settings);
  if (zaap === null || item.kind === 'zaap') return null;
  const described = describeZaap(base, zaap, lang);
  const pressed = usesZaap(settings, item);
  return {
    pressed,
    label: messages.goThroughZaapAt({ zaap: described }),
    tooltip: pressed ? messages.zaapTicked({ zaap: described }) : messages.zaapUnticked({ zaap: described }),
  };
}

/** The notice after a zaap choice; choosing none names the advised zaap the item goes back to. */
export function zaapChosenNotice(
  base: CatalogIndex,
  item: ListItem,
  chosen: Point | null,
  lang: Language,
  messages: Pick<Messages, 'zaapChosen'>,
): string {
  return messages.zaapChosen({ name: item.name, zaap: describeZaap(base, chosen ?? advisedZaapOf(item), lang) });
}
