import { GearIcon } from '../icons';
import { useTips } from '../kit/Tip';
import { useUi } from '../overlay/controller';
import { useI18n } from '../../settings/i18n';

/** Opens the sheet on "look", or closes it when open. */
export function SettingsButton() {
  const { t } = useI18n();
  const tips = useTips();
  const ui = useUi();
  const open = () => ui.sheet().section !== null;
  return (
    <button
      ref={(button) => tips.trigger(button, () => t().settingsTitle)}
      type="button"
      class={open() ? 'pbar__button is-on' : 'pbar__button'}
      aria-label={t().settings}
      aria-pressed={open()}
      onClick={() => (open() ? ui.closeSettings() : ui.openSettings('look'))}
    >
      <GearIcon />
    </button>
  );
}
