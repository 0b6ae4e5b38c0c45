import { PLACE_ICONS } from '../../settings/document';
import { useI18n } from '../../settings/i18n';
import { PlaceIcon } from '../portrait/PlaceIcon';

interface IconChoicesProps {
  icon: string;
  color: string;
  onChange: (icon: string) => void;
}

/** One button per place icon, drawn in the draft's colour. */
export function IconChoices({ icon, color, onChange }: IconChoicesProps) {
  const { t } = useI18n();
  return (
    <fieldset className="icon-choices-group">
      <legend className="pane__label">{t.icon}</legend>
      <div className="icon-choices">
        {PLACE_ICONS.map((name) => {
          const on = name === icon;
          return (
            <button
              key={name}
              type="button"
              className={`icon-choice${on ? ' is-on' : ''}`}
              aria-pressed={on}
              aria-label={t.placeIcons[name]}
              title={t.placeIcons[name]}
              onClick={() => onChange(name)}
            >
              <PlaceIcon icon={name} color={color} />
            </button>
          );
        })}
      </div>
    </fieldset>
  );
}
