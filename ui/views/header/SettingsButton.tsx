import { ToggleButton } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { GearIcon } from '../icons';
import { Tip } from '../kit/Tip';
import { useUi } from '../overlay/controller';

/** Opens the sheet on "look", or closes it when open. */
export function SettingsButton() {
  const { t } = useI18n();
  const ui = useUi();
  const open = ui.sheet.section !== null;
  return (
    <Tip label={t.settingsTitle}>
      <ToggleButton
        className={open ? 'pbar__button is-on' : 'pbar__button'}
        aria-label={t.settings}
        isSelected={open}
        onChange={() => (open ? ui.closeSettings() : ui.openSettings('look'))}
      >
        <GearIcon />
      </ToggleButton>
    </Tip>
  );
}
