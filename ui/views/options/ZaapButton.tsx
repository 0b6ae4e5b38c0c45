import { createMemo, Show } from 'solid-js';
import type { ListItem } from '../../travel/items';
import { zaapToggleTexts } from '../../travel/menuTexts';
import { ZaapArchIcon } from '../icons';
import { useTips } from '../kit/Tip';
import { useItems } from '../overlay/items';
import { useUi } from '../overlay/controller';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';

interface ZaapButtonProps {
  item: ListItem;
  /** The caller's look: "ptile__act ptile__act--zaap" on tiles. */
  class: string;
  /**
   * A stop of the Tab road (a row of the sheet). A tile's button is not: the launcher's own keys
   * reach it, and a press on it must not reach the tile beneath.
   */
  tabStop?: boolean;
}

/** Ticks or unticks the item's zaap; shown only when the item has a zaap to go through and is no zaap itself. */
export function ZaapButton(props: ZaapButtonProps) {
  const { settings } = useStore();
  const catalog = useItems();
  const { t } = useI18n();
  const ui = useUi();
  const tips = useTips();
  // The zaap choices alone: an opacity drag or a theme change leaves every tile's button as it was.
  const zaapChoices = createMemo(settings, undefined, {
    equals: (a, b) => a.zaapOn === b.zaapOn && a.zaapFor === b.zaapFor && a.zaapDefault === b.zaapDefault,
  });
  const model = createMemo(() => zaapToggleTexts(catalog().base, props.item, zaapChoices(), catalog().lang, t()));
  return (
    <Show when={model()}>
      {(shown) => (
        <button
          ref={(button) => tips.trigger(button, () => model()?.tooltip ?? '')}
          type="button"
          tabindex={props.tabStop ? undefined : -1}
          class={`${props.class}${shown().pressed ? ' is-on' : ''}`}
          aria-label={shown().label}
          aria-pressed={shown().pressed}
          // The press belongs to the button alone: the tile under it must neither copy nor start a drag.
          onPointerDown={(event) => props.tabStop || event.stopPropagation()}
          onClick={(event) => {
            if (!props.tabStop) event.stopPropagation();
            ui.toggleZaap(props.item);
          }}
        >
          <ZaapArchIcon />
        </button>
      )}
    </Show>
  );
}
