import { Button } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { CrossIcon } from '../icons';
import { Tip, usePointedOrFocused } from '../kit/Tip';
import { useArming } from './useArming';

interface ConfirmDeleteButtonProps {
  /** What the button does, as its accessible name ("Supprimer {name}"). */
  label: string;
  onConfirm: () => void;
}

/** A cross that arms on the first click and runs on a second click within 2.5 seconds. */
export function ConfirmDeleteButton({ label, onConfirm }: ConfirmDeleteButtonProps) {
  const { t } = useI18n();
  const { armed, press } = useArming(onConfirm);
  const pointed = usePointedOrFocused();
  return (
    <Tip label={armed ? t.clickAgainToConfirm : ''} showNow={armed && pointed.active}>
      <Button
        className={`icon-button icon-button--sm row__tool${armed ? ' is-armed' : ''}`}
        aria-label={armed ? t.confirm({ label }) : label}
        onPress={press}
        {...pointed.props}
      >
        <CrossIcon />
      </Button>
    </Tip>
  );
}
