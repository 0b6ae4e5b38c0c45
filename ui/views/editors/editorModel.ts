import type { Point } from '../../gamedata/text';
import type { Settings } from '../../settings/document';
import type { Messages } from '../../settings/messages';
import { bracketCoords, parseCoords } from '../../travel/coords';
import { editorAdvisedZaap, editorZaapChoices, type EditorTarget, type EditorZaapChoices } from '../../travel/editorTexts';
import type { ItemCollection, ListItem } from '../../travel/items';
import { routeText } from '../../travel/route';
import type { FixDraft, PositionDraft } from '../overlay/sheetState';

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
  /** Whether the place controls show: always for a position, for a correction once its NPC is chosen. */
  showsPlace: boolean;
  advised: Point | null;
  effectiveZaap: Point | null;
  zaapSections: ZaapOptionSection[];
  /** The route the save would make copyable, or null without coordinates or without a chosen NPC. */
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
  const target: EditorTarget = draft.kind === 'position' ? { kind: 'position' } : { kind: 'correction', origin: npc?.origin ?? null };
  const advised = coordinates === null ? null : editorAdvisedZaap(catalog.base, target, coordinates);
  const effectiveZaap = draft.zaap ?? advised;
  const showsPlace = draft.kind === 'position' || npc !== null;
  return {
    coordinates,
    npc,
    showsPlace,
    advised,
    effectiveZaap,
    zaapSections: coordinates === null ? [] : zaapOptionSections(editorZaapChoices(catalog.base, target, coordinates, catalog.lang, t)),
    preview: coordinates === null || !showsPlace ? null : routeText(coordinates, effectiveZaap, draft.useZaap, settings.antiLag),
  };
}

/** The selector's sections: "auto" leads the first, untitled one. */
function zaapOptionSections({ auto, sections }: EditorZaapChoices): ZaapOptionSection[] {
  const autoOption: ZaapOption = { value: auto.value, label: auto.label, description: '' };
  return sections.map(({ title, options }, index) => ({ title, options: index === 0 ? [autoOption, ...options] : [...options] }));
}

/** "Origine [x,y]" for the chosen NPC, "Origine inconnue" without a catalog position. */
export function originDetail(npc: ListItem, t: Messages): string {
  return t.origin({ position: bracketCoords(npc.origin) });
}
