import type { Point } from '../../gamedata/text';
import { parseCoords } from '../../travel/coords';
import { AUTO_ZAAP } from '../../travel/editorTexts';
import { DEFAULT_COLOR, MAX_POSITION_NAME_LENGTH, recordEntry, recordKey, type Settings } from '../../settings/document';
import { cutToUnits } from '../../settings/text';
import { usesZaap } from '../../settings/reads';
import type { FixDraft, PositionDraft } from '../overlay/sheetState';
import type { ListItem, ZaapCoords } from '../overlay/model';

const coordsOf = (point: Point | null | undefined): string => (point ? `${point.x},${point.y}` : '');

export function newPositionDraft(settings: Settings): PositionDraft {
  return {
    kind: 'position',
    id: null,
    name: '',
    coords: '',
    icon: 'flag',
    color: DEFAULT_COLOR,
    zaap: null,
    useZaap: settings.zaapDefault,
  };
}

export function newFixDraft(): FixDraft {
  return { kind: 'fix', id: null, query: '', coords: '', zaap: null, useZaap: true };
}

/** The editing draft for an own position or an NPC; zaaps are not edited. */
export function draftForItem(item: ListItem, settings: Settings): PositionDraft | FixDraft | null {
  const main = item.positions[0];
  if (item.kind === 'position') {
    const stored = settings.customs.find((custom) => custom.id === item.id);
    return {
      kind: 'position',
      id: String(item.id),
      name: item.name,
      coords: coordsOf(main),
      icon: item.icon,
      color: item.color,
      zaap: stored?.zaap ?? null,
      useZaap: usesZaap(settings, item),
    };
  }
  if (item.kind === 'npc' && typeof item.id === 'number') {
    return {
      kind: 'fix',
      id: item.id,
      query: '',
      coords: coordsOf(main),
      zaap: recordEntry(settings.zaapFor, recordKey(item.id)) ?? null,
      useZaap: usesZaap(settings, item),
    };
  }
  return null;
}

/** Typing in the name field keeps at most the first 40 characters. */
export function withName(draft: PositionDraft, typed: string): PositionDraft {
  return { ...draft, name: cutToUnits(typed, MAX_POSITION_NAME_LENGTH) };
}

/** A row of the NPC picker fills the correction with that NPC's stored choices. */
export function withPickedNpc(draft: FixDraft, npc: ListItem, settings: Settings): FixDraft {
  const key = recordKey(npc.id);
  return {
    ...draft,
    id: typeof npc.id === 'number' ? npc.id : null,
    coords: coordsOf(npc.positions[0]),
    zaap: recordEntry(settings.zaapFor, key) ?? null,
    useZaap: recordEntry(settings.zaapOn, key) ?? settings.zaapDefault,
  };
}

/** "Changer": back to the picker, keeping everything typed so far. */
export function withoutNpc(draft: FixDraft): FixDraft {
  return { ...draft, id: null };
}

const readZaapKey = (key: string): ZaapCoords | null => parseCoords(key);

/** Either choice in the zaap selector also turns the use of the zaap on. */
export function withZaapChoice<D extends PositionDraft | FixDraft>(draft: D, value: string): D {
  if (value === AUTO_ZAAP) return { ...draft, zaap: null, useZaap: true };
  const zaap = readZaapKey(value);
  return zaap ? { ...draft, zaap, useZaap: true } : draft;
}

/** The zaap selector's value: the chosen zaap as "x,y", or "auto". */
export function zaapChoiceValue(draft: PositionDraft | FixDraft): string {
  return draft.zaap ? coordsOf(draft.zaap) : AUTO_ZAAP;
}

/** Save acts only with readable coordinates and, for a correction, a chosen NPC. */
export function canSave(draft: PositionDraft | FixDraft): boolean {
  if (parseCoords(draft.coords) === null) return false;
  return draft.kind === 'position' || draft.id !== null;
}

/** The coordinates field shows its error only for a text that is not empty and reads as no pair. */
export function coordinatesError(coords: string): boolean {
  return coords !== '' && parseCoords(coords) === null;
}
