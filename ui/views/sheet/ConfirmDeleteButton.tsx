import { useEffect, useState } from 'react';
import { Button, Tooltip, TooltipTrigger } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { CrossIcon } from '../icons';
import { ARM_WINDOW_MS, pressConfirm } from './confirmDelete';

interface ConfirmDeleteButtonProps {
  /** What the button does, as its accessible name ("Supprimer {name}"). */
  label: string;
  onConfirm: () => void;
}

/** A cross that arms on the first click and runs on a second click within 2.5 seconds. */
export function ConfirmDeleteButton({ label, onConfirm }: ConfirmDeleteButtonProps) {
  const { t } = useI18n();
  const [armedAt, setArmedAt] = useState<number | null>(null);

  useEffect(() => {
    if (armedAt === null) return;
    const timer = window.setTimeout(() => setArmedAt(null), ARM_WINDOW_MS - (Date.now() - armedAt));
    return () => window.clearTimeout(timer);
  }, [armedAt]);

  const armed = armedAt !== null;
  return (
    // The trigger stays mounted while the tip comes and goes, so focus survives the arming click.
    <TooltipTrigger isDisabled={!armed} delay={600} closeDelay={0}>
      <Button
        className={`icon-button icon-button--sm row__tool${armed ? ' is-armed' : ''}`}
        aria-label={armed ? t.confirm({ label }) : label}
        onPress={() => {
          const press = pressConfirm(armedAt, Date.now());
          setArmedAt(press.armedAt);
          if (press.runs) onConfirm();
        }}
      >
        <CrossIcon />
      </Button>
      <Tooltip className="tip" placement="bottom" offset={4}>
        {t.clickAgainToConfirm}
      </Tooltip>
    </TooltipTrigger>
  );
}
