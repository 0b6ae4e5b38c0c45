import type { CatalogIndex } from '../../gamedata/catalogIndex';
import type { Settings } from '../../settings/document';
import type { Language } from '../../settings/language';
import { itemZaap } from '../../travel/commands';
import { bracketCoords } from '../../travel/coords';
import type { ListItem } from '../../travel/items';
import { zaapName } from '../../travel/zaaps';

/** "[x,y] · zaap Name" for a row of the positions pane; each part only when there is one. */
export function rowDetail(item: ListItem, settings: Settings, base: CatalogIndex, lang: Language): string {
  const coords = bracketCoords(item.positions[0]);
  const zaap = itemZaap(item, settings);
  return zaap ? `${coords} · zaap ${zaapName(base, zaap, lang)}` : coords;
}
