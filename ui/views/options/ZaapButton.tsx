import { ToggleButton } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import type { ListItem } from '../../travel/items';
import { zaapToggleTexts } from '../../travel/menuTexts';
import { ZaapArchIcon } from '../icons';
import { Tip } from '../kit/Tip';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';

interface ZaapButtonProps {
  item: ListItem;
  /** The caller's look: "ptile__act ptile__act--zaap" on tiles, "zaap-toggle zaap-toggle--inline" on rows. */
  className: string;
}

/** Ticks or unticks the item's zaap; shown only when the item has a zaap to go through and is no zaap itself. */
export function ZaapButton({ item, className }: ZaapButtonProps) {
  const { settings } = useStore();
  const catalog = useItems();
  const { t } = useI18n();
  const ui = useUi();
  const model = zaapToggleTexts(catalog.base, item, settings, catalog.lang, t);
  if (model === null) return null;
  return (
    <Tip label={model.tooltip}>
      <ToggleButton
        className={`${className}${model.pressed ? ' is-on' : ''}`}
        aria-label={model.label}
        isSelected={model.pressed}
        // The press belongs to the button alone: the tile under it must neither copy nor start a drag.
        onPointerDown={(event) => event.stopPropagation()}
        onClick={(event) => event.stopPropagation()}
        onChange={() => ui.toggleZaap(item)}
      >
        <ZaapArchIcon />
      </ToggleButton>
    </Tip>
  );
}
