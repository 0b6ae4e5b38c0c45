import type { CatalogIndex, Place } from '../../gamedata/catalogIndex';
import { samePosition, type Point } from '../../gamedata/text';
import type { Settings } from '../../settings/document';
import type { Language } from '../../settings/language';
import type { ActionKind, Messages } from '../../settings/messages';
import { usesZaap } from '../../settings/reads';
import { copyText, itemZaap } from '../../travel/commands';
import { bracketCoords } from '../../travel/coords';
import type { ListItem } from '../../travel/items';
import { advisedZaapOf, listWorld, ownZaapChoice, zaapName, zaapsByDistance } from '../../travel/zaaps';

/** The copy entries of the menu, in order. */
export const MENU_COPY_KINDS: readonly Exclude<ActionKind, 'go'>[] = ['both', 'travel', 'zaap', 'pos', 'name'];

/** How many zaaps the change-zaap submenu lists. */
export const ZAAP_SUBMENU_SIZE = 8;

export interface CopyEntry {
  key: string;
  label: string;
  hint: string;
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
  const zaap = itemZaap(item, settings);
  const copies = MENU_COPY_KINDS.map((kind) => ({
    key: kind,
    label: t.actions[kind],
    hint: copyText(item, kind, settings),
    enabled: kind === 'name' || (kind === 'both' || kind === 'zaap' ? zaap !== null : main !== undefined),
    kind,
    place: main,
  }));
  const otherPositions = item.positions.slice(1).map((place, index) => ({
    key: `other-${index + 1}`,
    label: t.otherPosition,
    hint: copyText(item, 'go', settings, place),
    enabled: true,
    kind: 'go' as const,
    place,
  }));
  return {
    favorite: { label: context.isFavorite ? t.removeFromFavorites : t.addToFavorites, isFavorite: context.isFavorite },
    copies,
    otherPositions,
    zaapGroup: main !== undefined && item.kind !== 'zaap' ? zaapGroupOf(item, main, zaap, context) : null,
    edit: item.kind === 'zaap' ? null : { label: item.kind === 'position' ? t.editPosition : t.fixThisNpc },
  };
}

function zaapGroupOf(item: ListItem, main: Place, zaap: Point | null, context: MenuContext): ZaapGroup {
  const { settings, base, lang, t } = context;
  const advised = advisedZaapOf(item);
  const own = ownZaapChoice(item, settings);
  const nearest = zaapsByDistance(base, main, listWorld(base, main, advised), lang).slice(0, ZAAP_SUBMENU_SIZE);
  return {
    goThrough: {
      label: t.goThroughZaap,
      hint: zaap ? zaapName(base, zaap, lang) : t.noZaapHere,
      enabled: zaap !== null,
      checked: zaap !== null && usesZaap(settings, item),
    },
    change: {
      label: t.changeZaap,
      hint: bracketCoords(zaap),
      advised: advised
        ? { key: 'advised', label: t.advised, hint: zaapName(base, advised, lang), checked: own === null, zaap: null }
        : null,
      zaaps: nearest.map(({ zaap: candidate, distance }) => ({
        key: `zaap-${candidate.mapId}`,
        label: zaapName(base, candidate, lang),
        hint: `${bracketCoords(candidate)} · ${distance}`,
        checked: samePosition(candidate, own),
        zaap: { x: candidate.x, y: candidate.y },
      })),
    },
  };
}

/** "{zaapName} [x,y]": how the zaap button and the notices name a zaap. */
export function zaapLabel(base: CatalogIndex, zaap: Point, lang: Language): string {
  return `${zaapName(base, zaap, lang)} ${bracketCoords(zaap)}`;
}

export interface ZaapButtonModel {
  pressed: boolean;
  label: string;
  tooltip: string;
}

/** The zaap button of tiles and rows; null when the item has no zaap to go through or is a zaap. */
export function zaapButtonModel(
  item: ListItem,
  settings: Settings,
  base: CatalogIndex,
  lang: Language,
  t: Messages,
): ZaapButtonModel | null {
  if (item.kind === 'zaap') return null;
  const zaap = itemZaap(item, settings);
  if (zaap === null) return null;
  const described = zaapLabel(base, zaap, lang);
  const pressed = usesZaap(settings, item);
  return {
    pressed,
    label: t.goThroughZaapAt({ zaap: described }),
    tooltip: pressed ? t.zaapTicked({ zaap: described }) : t.zaapUnticked({ zaap: described }),
  };
}
