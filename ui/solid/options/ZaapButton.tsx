import { createMemo, Show } from 'solid-js';
import type { ListItem } from '../../travel/items';
import { zaapToggleTexts } from '../../travel/menuTexts';
import { ZaapArchIcon } from '../icons';
import { useTips } from '../kit/Tip';
import { useItems } from '../overlay/items';
import { useUi } from '../overlay/controller';
import { useI18n } from '../settings/i18n';
import { useStore } from '../settings/store';

interface ZaapButtonProps {
  item: ListItem;
  /** The caller's look: "ptile__act ptile__act--zaap" on tiles. */
  class: string;
}

/** Ticks or unticks the item's zaap; shown only when the item has a zaap to go through and is no zaap itself. */
export function ZaapButton(props: ZaapButtonProps) {
  const { settings } = useStore();
  const catalog = useItems();
  const { t } = useI18n();
  const ui = useUi();
  const tips = useTips();
  const model = createMemo(() => zaapToggleTexts(catalog().base, props.item, settings(), catalog().lang, t()));
  return (
    <Show when={model()}>
      {(shown) => (
        <button
          ref={(button) => tips.trigger(button, () => model()?.tooltip ?? '')}
          type="button"
          tabindex="-1"
          class={`${props.class}${shown().pressed ? ' is-on' : ''}`}
          aria-label={shown().label}
          aria-pressed={shown().pressed}
          // The press belongs to the button alone: the tile under it must neither copy nor start a drag.
          onPointerDown={(event) => event.stopPropagation()}
          onClick={(event) => {
            event.stopPropagation();
            ui.toggleZaap(props.item);
          }}
        >
          <ZaapArchIcon />
        </button>
      )}
    </Show>
  );
}
