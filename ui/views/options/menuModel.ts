import type { CatalogIndex, Place } from '../../gamedata/catalogIndex';
import type { Point } from '../../gamedata/text';
import type { Settings } from '../../settings/document';
import type { Language } from '../../settings/language';
import type { ActionKind, Messages } from '../../settings/messages';
import type { ListItem } from '../../travel/items';
import {
  copyEntries,
  goThroughZaapEntry,
  otherPositionEntries,
  routeHint,
  zaapMenu,
  type RouteHint,
  type ZaapMenuEntry,
} from '../../travel/menuTexts';

export interface CopyEntry {
  key: string;
  label: string;
  hint: string;
  /** For another position, its route of several commands in the parts it is shown in; else null. */
  route: RouteHint | null;
  enabled: boolean;
  kind: ActionKind;
  place: Place | undefined;
}

export interface ZaapChoiceEntry {
  key: string;
  label: string;
  hint: string;
  checked: boolean;
  /** The zaap `chooseZaap` receives; null for the advised entry. */
  zaap: Point | null;
}

export interface ZaapGroup {
  goThrough: { label: string; hint: string; enabled: boolean; checked: boolean };
  change: { label: string; hint: string; advised: ZaapChoiceEntry | null; zaaps: ZaapChoiceEntry[] };
}

export interface ItemMenuModel {
  favorite: { label: string; isFavorite: boolean };
  copies: CopyEntry[];
  otherPositions: CopyEntry[];
  /** Absent for zaaps and for items without a position. */
  zaapGroup: ZaapGroup | null;
  /** Absent for zaaps. */
  edit: { label: string } | null;
}

export interface MenuContext {
  settings: Settings;
  base: CatalogIndex;
  lang: Language;
  t: Messages;
  isFavorite: boolean;
}

export function itemMenuModel(item: ListItem, context: MenuContext): ItemMenuModel {
  const { settings, t } = context;
  const main = item.positions[0];
  const copies = copyEntries(item, settings, t).map(({ action, label, hint, enabled }) => ({
    key: action,
    label,
    hint,
    // Cut at its end: what "both" adds to the travel entry below it is its zaap commands.
    route: null,
    enabled,
    kind: action,
    place: main,
  }));
  const otherPositions = otherPositionEntries(item, settings, t).map(({ place, label, hint }, index) => ({
    key: `other-${index + 1}`,
    label,
    hint,
    route: routeHint(hint),
    enabled: true,
    kind: 'go' as const,
    place,
  }));
  return {
    favorite: { label: context.isFavorite ? t.removeFromFavorites : t.addToFavorites, isFavorite: context.isFavorite },
    copies,
    otherPositions,
    zaapGroup: main !== undefined && item.kind !== 'zaap' ? zaapGroupOf(item, context) : null,
    edit: item.kind === 'zaap' ? null : { label: item.kind === 'position' ? t.editPosition : t.fixThisNpc },
  };
}

function zaapGroupOf(item: ListItem, context: MenuContext): ZaapGroup {
  const { settings, base, lang, t } = context;
  const goThrough = goThroughZaapEntry(base, item, settings, lang, t);
  const { advised, nearby } = zaapMenu(base, item, settings, lang, t);
  return {
    goThrough: { label: t.goThroughZaap, hint: goThrough.hint, enabled: goThrough.enabled, checked: goThrough.marked },
    change: {
      label: t.changeZaap,
      hint: goThrough.changeHint,
      advised: advised && choiceOf('advised', advised, null),
      zaaps: nearby.map((entry) => choiceOf(`zaap-${entry.zaap.x},${entry.zaap.y}`, entry, entry.zaap)),
    },
  };
}

function choiceOf(key: string, { label, hint, marked }: ZaapMenuEntry, zaap: Point | null): ZaapChoiceEntry {
  return { key, label, hint, checked: marked, zaap };
}
