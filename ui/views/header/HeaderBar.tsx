import { useRef, type MouseEvent, type ReactNode } from 'react';
import { Button } from 'react-aria-components';
import { host, startWindowDrag } from '../../host';
import { useI18n } from '../../settings/i18n';
import { CrossIcon, MinusIcon } from '../icons';
import { Tip } from '../kit/Tip';
import { useCloseGuard } from './closeGuard';
import { ProfileSwitcher } from './ProfileSwitcher';
import { SettingsButton } from './SettingsButton';
import { isDragSurface } from './windowDrag';

export interface HeaderBarProps {
  /** Text centred in the bar; when absent, `content` fills it. */
  title?: string;
  content?: ReactNode;
  variant?: 'pbar--slim' | 'pbar--prompt' | 'pbar--sheet';
  /** Placed first in the bar (the sheet's back button). */
  start?: ReactNode;
  profiles?: boolean;
  settings?: boolean;
}

/** The window's own title bar: it drags the window and carries the window buttons. */
export function HeaderBar({ title, content, variant, start, profiles = true, settings = true }: HeaderBarProps) {
  const { t } = useI18n();
  const closeGuard = useCloseGuard();
  const bar = useRef<HTMLElement>(null);

  const onMouseDown = (event: MouseEvent<HTMLElement>) => {
    if (event.button !== 0 || !bar.current || !isDragSurface(event.target as Element, bar.current)) return;
    event.preventDefault();
    if (host.native) startWindowDrag();
  };

  const close = async () => {
    // The last change must be on disk before the window (and maybe the process) goes.
    if (closeGuard) await closeGuard();
    host.close().catch(() => undefined);
  };

  return (
    <header ref={bar} className={variant ? `pbar ${variant}` : 'pbar'} onMouseDown={onMouseDown}>
      {start}
      {title !== undefined ? <div className="pbar__title">{title}</div> : content}
      <div className="pbar__buttons">
        {profiles && <ProfileSwitcher />}
        {settings && <SettingsButton />}
        <span className="pbar__sep" aria-hidden="true" />
        <Tip label={t.minimizeTitle}>
          <Button className="pbar__button" aria-label={t.minimize}
            onPress={() => void host.minimize().catch(() => undefined)}>
            <MinusIcon />
          </Button>
        </Tip>
        <Tip label={t.close}>
          <Button className="pbar__button pbar__button--close" aria-label={t.close} onPress={() => void close()}>
            <CrossIcon />
          </Button>
        </Tip>
      </div>
    </header>
  );
}
