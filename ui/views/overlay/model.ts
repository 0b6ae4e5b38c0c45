// Item and copy types the overlay's operations speak in, gathered from the logic modules.
export type { Place } from '../../gamedata/catalogIndex';
export type { Point as ZaapCoords } from '../../gamedata/text';
export type { ListItem } from '../../travel/items';
export type { ActionKind as CopyKind } from '../../settings/messages';
