import { adviseForCoordinates, adviseForCorrection, type CatalogIndex, type Place } from '../../gamedata/catalogIndex';
import { positionKey, type Point } from '../../gamedata/text';
import type { Settings } from '../../settings/document';
import type { Language } from '../../settings/language';
import type { Messages } from '../../settings/messages';
import { bracketCoords, parseCoords } from '../../travel/coords';
import type { ItemCollection, ListItem } from '../../travel/items';
import { routeText } from '../../travel/route';
import { listWorld, worldName, zaapName, zaapsByDistance, type ZaapAtDistance } from '../../travel/zaaps';
import type { FixDraft, PositionDraft } from '../overlay/controller';
import { AUTO_ZAAP } from './draft';

export interface ZaapOption {
  /** The zaap's position key, or "auto". */
  value: string;
  label: string;
  description: string;
}

export interface ZaapOptionSection {
  /** Null for the first block (the auto option and the listed world map), which has no title. */
  title: string | null;
  options: ZaapOption[];
}

export interface EditorView {
  coordinates: Point | null;
  /** The NPC of a correction draft, once chosen. */
  npc: ListItem | null;
  advised: Point | null;
  effectiveZaap: Point | null;
  zaapSections: ZaapOptionSection[];
  /** The route the save would make copyable, or null without coordinates. */
  preview: string | null;
}

interface EditorContext {
  settings: Settings;
  catalog: ItemCollection;
  t: Messages;
}

/** Everything the editor shows that follows from its draft. */
export function editorView(draft: PositionDraft | FixDraft, { settings, catalog, t }: EditorContext): EditorView {
  const coordinates = parseCoords(draft.coords);
  const npc = draft.kind === 'fix' && draft.id !== null ? (catalog.byId.get(draft.id) ?? null) : null;
  const origin = npc?.origin ?? null;
  const advised = coordinates === null ? null : adviceFor(catalog.base, draft, origin, coordinates);
  const effectiveZaap = draft.zaap ?? advised;
  return {
    coordinates,
    npc,
    advised,
    effectiveZaap,
    zaapSections:
      coordinates === null ? [] : zaapOptionSections(catalog.base, catalog.lang, t, coordinates, advised, draft.kind === 'fix' ? origin : null),
    preview: coordinates === null ? null : routeText(coordinates, effectiveZaap, draft.useZaap, settings.antiLag),
  };
}

function adviceFor(base: CatalogIndex, draft: PositionDraft | FixDraft, origin: Place | null, at: Point): Point | null {
  return draft.kind === 'position' ? adviseForCoordinates(base, at.x, at.y) : adviseForCorrection(base, origin, at.x, at.y);
}

/** The selector's options: "auto", the listed world map's zaaps by distance, then one section per other world map. */
export function zaapOptionSections(
  base: CatalogIndex,
  lang: Language,
  t: Messages,
  from: Point,
  advised: Point | null,
  origin: Place | null,
): ZaapOptionSection[] {
  const auto: ZaapOption = {
    value: AUTO_ZAAP,
    label: advised ? t.advisedZaap({ zaap: zaapName(base, advised, lang) }) : t.noAdvisedZaap,
    description: '',
  };
  const world = listWorld(base, origin, advised ?? origin?.zaap);
  const option = ({ zaap, distance }: ZaapAtDistance): ZaapOption => ({
    value: positionKey(zaap),
    label: `${zaapName(base, zaap, lang)} ${bracketCoords(zaap)}`,
    description: t.maps({ count: distance }),
  });
  const sections: ZaapOptionSection[] = [{ title: null, options: [auto, ...zaapsByDistance(base, from, world, lang).map(option)] }];
  const byWorld = new Map<number, ZaapOption[]>();
  for (const candidate of zaapsByDistance(base, from, world, lang, true)) {
    const list = byWorld.get(candidate.zaap.worldMap) ?? [];
    list.push(option(candidate));
    byWorld.set(candidate.zaap.worldMap, list);
  }
  for (const [otherWorld, options] of byWorld) {
    sections.push({ title: worldName(base, otherWorld, lang, t), options });
  }
  return sections;
}

/** "Origine [x,y]" for the chosen NPC, "Origine inconnue" without a catalog position. */
export function originDetail(npc: ListItem, t: Messages): string {
  return t.origin({ position: bracketCoords(npc.origin) });
}
