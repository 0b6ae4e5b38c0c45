import { createSignal, createUniqueId, onCleanup, Show } from 'solid-js';
import { currentProfile, favoriteCount } from '../../settings/reads';
import { BustIcon } from '../icons';
import { useTips } from '../kit/Tip';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { ProfileList } from './ProfileList';

/** The header's own text field (the launcher's search), which takes the focus when the panel closes. */
const FOCUS_HOME = 'input[role="combobox"]';

/** The profile button and, while open, the panel with the compact profile list. */
export function ProfileSwitcher() {
  const { t } = useI18n();
  const { settings } = useStore();
  const catalog = useItems();
  const ui = useUi();
  const tips = useTips();
  const panelId = createUniqueId();
  const [open, setOpen] = createSignal(false);
  let root!: HTMLDivElement;
  let button!: HTMLButtonElement;
  let panel: HTMLDivElement | undefined;
  const profile = () => currentProfile(settings());

  // The panel takes the focused element away with it: the header's text field gets it, else the button.
  const close = () => {
    if (panel?.contains(document.activeElement)) {
      const home = root.closest('header')?.querySelector<HTMLElement>(FOCUS_HOME);
      (home ?? button).focus();
    }
    setOpen(false);
  };

  const onPointerDown = (event: PointerEvent) => {
    if (!root.contains(event.target as Node)) close();
  };
  // A rename field's Escape is handled (default prevented) before it bubbles here.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && !event.defaultPrevented) close();
  };
  const show = () => {
    setOpen(true);
    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('keydown', onKeyDown);
  };
  const stopListening = () => {
    document.removeEventListener('pointerdown', onPointerDown, true);
    document.removeEventListener('keydown', onKeyDown);
  };
  onCleanup(stopListening);

  return (
    <div class="pchip-root" ref={root}>
      <button
        ref={(element) => {
          button = element;
          tips.trigger(element, () => profile().name);
        }}
        type="button"
        class={open() ? 'pbar__button is-on' : 'pbar__button'}
        aria-label={t().profileSummary({ name: profile().name, count: favoriteCount(profile(), catalog()) })}
        aria-haspopup="dialog"
        aria-expanded={open()}
        aria-controls={open() ? panelId : undefined}
        onClick={() => (open() ? close() : show())}
      >
        <BustIcon />
      </button>
      <Show when={open()}>
        <div
          ref={(element) => {
            panel = element;
            onCleanup(() => {
              panel = undefined;
              stopListening();
            });
          }}
          class="pswitch"
          id={panelId}
          role="dialog"
          aria-label={t().profiles}
        >
          <ProfileList
            compact
            onPicked={close}
            footer={
              <button
                ref={(element) => tips.trigger(element, () => t().manageInSettings)}
                type="button"
                class="pswitch__manage"
                aria-label={t().manageInSettings}
                onClick={() => {
                  close();
                  ui.openSettings('profiles');
                }}
              >
                {t().manage}
              </button>
            }
          />
        </div>
      </Show>
    </div>
  );
}
