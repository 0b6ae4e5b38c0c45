import { adviseForCoordinates, adviseForCorrection, type CatalogIndex, type Place } from '../gamedata/catalogIndex';
import { positionKey, type Point } from '../gamedata/text';
import type { Settings } from '../settings/document';
import type { Language } from '../settings/language';
import type { Messages } from '../settings/messages';
import { parseCoords } from './coords';
import { describeZaap } from './menuTexts';
import { routeText } from './route';
import { listWorld, worldName, zaapName, zaapsByDistance, type ZaapAtDistance } from './zaaps';

/** What an editor places: an own position, or a correction of an NPC with its catalog first place. */
export type EditorTarget =
  | { readonly kind: 'position' }
  | { readonly kind: 'correction'; readonly origin: Place | null };

/** The zaap advised for typed coordinates: the main world's nearest, or the NPC's world and area for a correction. */
export function editorAdvisedZaap(base: CatalogIndex, target: EditorTarget, coords: Point): Point | null {
  return target.kind === 'position'
    ? adviseForCoordinates(base, coords.x, coords.y)
    : adviseForCorrection(base, target.origin, coords.x, coords.y);
}

/** The value of the chooser option that follows the advice. */
export const AUTO_ZAAP = 'auto';

export interface ZaapOption {
  /** The zaap's position key, "x,y". */
  readonly value: string;
  readonly zaap: Point;
  readonly label: string;
  readonly description: string;
}

export interface ZaapOptionSection {
  /** Null for the first section, the world map the editor's place belongs to. */
  readonly title: string | null;
  readonly options: readonly ZaapOption[];
}

export interface EditorZaapChoices {
  readonly auto: { readonly value: typeof AUTO_ZAAP; readonly label: string };
  readonly sections: readonly ZaapOptionSection[];
}

/**
 * The options of the editor's zaap chooser: "auto" naming the advice, then the zaaps of the
 * place's world map by distance, then one titled section per other world map.
 */
export function editorZaapChoices(
  base: CatalogIndex,
  target: EditorTarget,
  coords: Point,
  lang: Language,
  messages: Pick<Messages, 'advisedZaap' | 'noAdvisedZaap' | 'maps' | 'world'>,
): EditorZaapChoices {
  const advised = editorAdvisedZaap(base, target, coords);
  const origin = target.kind === 'correction' ? target.origin : null;
  const firstWorld = listWorld(base, origin, advised ?? origin?.zaap ?? null);
  const option = ({ zaap, distance }: ZaapAtDistance): ZaapOption => ({
    value: positionKey(zaap),
    zaap: { x: zaap.x, y: zaap.y },
    label: describeZaap(base, zaap, lang),
    description: messages.maps({ count: distance }),
  });
  const sections: ZaapOptionSection[] = [
    { title: null, options: zaapsByDistance(base, coords, firstWorld, lang).map(option) },
  ];
  const otherWorlds = new Map<number, ZaapOption[]>();
  for (const nearby of zaapsByDistance(base, coords, firstWorld, lang, true)) {
    const world = nearby.zaap.worldMap;
    const options = otherWorlds.get(world) ?? [];
    options.push(option(nearby));
    otherWorlds.set(world, options);
  }
  for (const [world, options] of otherWorlds) {
    sections.push({ title: worldName(base, world, lang, messages), options });
  }
  return {
    auto: {
      value: AUTO_ZAAP,
      label: advised ? messages.advisedZaap({ zaap: zaapName(base, advised, lang) }) : messages.noAdvisedZaap,
    },
    sections,
  };
}

export interface EditorDraftRoute {
  /** The coordinates as typed. */
  readonly coords: string;
  /** The chosen zaap; null follows the advice. */
  readonly zaap: Point | null;
  readonly useZaap: boolean;
}

/** The editor's preview line: what a copy would put on the clipboard, or a hint until coordinates read. */
export function editorPreview(
  base: CatalogIndex,
  target: EditorTarget,
  draft: EditorDraftRoute,
  antiLag: number,
  messages: Pick<Messages, 'willCopy' | 'previewHint'>,
): string {
  const coords = parseCoords(draft.coords);
  if (coords === null) return messages.previewHint;
  const zaap = draft.zaap ?? editorAdvisedZaap(base, target, coords);
  return `${messages.willCopy} ${routeText(coords, zaap, draft.useZaap, antiLag)}`;
}

const SAMPLE_DESTINATION = { x: 4, y: -16 };
const SAMPLE_ZAAP = { x: 5, y: -18 };

/** The example route of the settings sheet, showing the effect of the zaap default and the anti-lag count. */
export function settingsRoutePreview(settings: Pick<Settings, 'zaapDefault' | 'antiLag'>): string {
  return routeText(SAMPLE_DESTINATION, SAMPLE_ZAAP, settings.zaapDefault, settings.antiLag);
}
