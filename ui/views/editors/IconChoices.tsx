import { For } from 'solid-js';
import { PLACE_ICONS, type PlaceIcon as PlaceIconName } from '../../settings/document';
import { PlaceIcon } from '../portrait/PlaceIcon';
import { useI18n } from '../../settings/i18n';

interface IconChoicesProps {
  icon: PlaceIconName;
  color: string;
  onChange(icon: PlaceIconName): void;
}

/** One button per place icon, drawn in the draft's colour. */
export function IconChoices(props: IconChoicesProps) {
  const { t } = useI18n();
  return (
    <fieldset class="icon-choices-group">
      <legend class="pane__label">{t().icon}</legend>
      <div class="icon-choices">
        <For each={PLACE_ICONS}>
          {(name) => {
            const on = () => name === props.icon;
            return (
              <button
                type="button"
                class={`icon-choice${on() ? ' is-on' : ''}`}
                aria-pressed={on()}
                aria-label={t().placeIcons[name]}
                title={t().placeIcons[name]}
                onClick={() => props.onChange(name)}
              >
                <PlaceIcon icon={name} color={props.color} />
              </button>
            );
          }}
        </For>
      </div>
    </fieldset>
  );
}
