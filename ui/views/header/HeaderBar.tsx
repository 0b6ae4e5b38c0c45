import { Show, useContext, type JSX } from 'solid-js';
import { host, startWindowDrag } from '../../host';
import { isDragSurface } from '../header/windowDrag';
import { CrossIcon, MinusIcon } from '../icons';
import { useTips } from '../kit/Tip';
import { OverlayContext } from '../overlay/controller';
import { useI18n } from '../../settings/i18n';
import { useCloseGuard } from './closeGuard';
import { ProfileSwitcher } from './ProfileSwitcher';
import { SettingsButton } from './SettingsButton';

export interface HeaderBarProps {
  /** Text centred in the bar; when absent, `children` fill it. */
  title?: string;
  children?: JSX.Element;
  variant?: 'pbar--slim' | 'pbar--prompt' | 'pbar--sheet';
  /** Placed first in the bar (the sheet's back button). */
  start?: JSX.Element;
  /** Inside the main view, the bar carries the profile switcher and the settings button unless told not to. */
  profiles?: boolean;
  settings?: boolean;
}

/** The window's own title bar: it drags the window and carries the window buttons. */
export function HeaderBar(props: HeaderBarProps) {
  const { t } = useI18n();
  const tips = useTips();
  const closeGuard = useCloseGuard();
  const inMainView = useContext(OverlayContext) !== undefined;
  let bar!: HTMLElement;

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || !isDragSurface(event.target as Element, bar)) return;
    event.preventDefault();
    if (host.native) startWindowDrag();
  };

  const close = async () => {
    // The last change must be on disk before the window (and maybe the process) goes.
    if (closeGuard) await closeGuard();
    host.close().catch(() => undefined);
  };

  return (
    <header ref={bar} class={props.variant ? `pbar ${props.variant}` : 'pbar'} onMouseDown={onMouseDown}>
      {props.start}
      <Show when={props.title !== undefined} fallback={props.children}>
        <div class="pbar__title">{props.title}</div>
      </Show>
      <div class="pbar__buttons">
        <Show when={inMainView && props.profiles !== false}>
          <ProfileSwitcher />
        </Show>
        <Show when={inMainView && props.settings !== false}>
          <SettingsButton />
        </Show>
        <span class="pbar__sep" aria-hidden="true" />
        <button
          ref={(button) => tips.trigger(button, () => t().minimizeTitle)}
          type="button"
          class="pbar__button"
          aria-label={t().minimize}
          onClick={() => void host.minimize().catch(() => undefined)}
        >
          <MinusIcon />
        </button>
        <button
          ref={(button) => tips.trigger(button, () => t().close)}
          type="button"
          class="pbar__button pbar__button--close"
          aria-label={t().close}
          onClick={() => void close()}
        >
          <CrossIcon />
        </button>
      </div>
    </header>
  );
}
