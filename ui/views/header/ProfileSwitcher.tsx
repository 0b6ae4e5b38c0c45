import { createContext, useCallback, useContext, useEffect, useId, useRef, useState } from 'react';
import { Button } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { currentProfile, favoriteCount } from '../../settings/reads';
import { useStore } from '../../settings/store';
import { BustIcon } from '../icons';
import { Tip } from '../kit/Tip';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { ProfileList } from './ProfileList';

/**
 * Where the focus goes when the switcher closes with the focus inside its panel, which takes the
 * focused element away with it (the launcher gives its search field); without it, the profile button.
 */
export const SwitcherFocusHome = createContext<(() => void) | null>(null);

/** The profile button and, while open, the panel with the compact profile list. */
export function ProfileSwitcher() {
  const { t } = useI18n();
  const { settings } = useStore();
  const catalog = useItems();
  const ui = useUi();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const focusHome = useContext(SwitcherFocusHome);
  const panelId = useId();
  const profile = currentProfile(settings);
  const count = favoriteCount(profile, catalog);

  const close = useCallback(() => {
    if (panel.current?.contains(document.activeElement)) {
      if (focusHome) focusHome();
      else button.current?.focus();
    }
    setOpen(false);
  }, [focusHome]);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) close();
    };
    // Bubble phase: a rename field that handles Escape stops it before it gets here.
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('pointerdown', onPointerDown, true);
      document.removeEventListener('keydown', onKeyDown);
    };
  }, [open, close]);

  return (
    <div className="pchip-root" ref={root}>
      <Tip label={profile.name}>
        <Button
          ref={button}
          className={open ? 'pbar__button is-on' : 'pbar__button'}
          aria-label={t.profileSummary({ name: profile.name, count })}
          aria-haspopup="dialog"
          aria-expanded={open}
          aria-controls={open ? panelId : undefined}
          onPress={() => (open ? close() : setOpen(true))}
        >
          <BustIcon />
        </Button>
      </Tip>
      {open && (
        <div ref={panel} className="pswitch" id={panelId} role="dialog" aria-label={t.profiles}>
          <ProfileList
            compact
            onPicked={close}
            footer={
              <Tip label={t.manageInSettings}>
                <Button
                  className="pswitch__manage"
                  aria-label={t.manageInSettings}
                  onPress={() => {
                    close();
                    ui.openSettings('profiles');
                  }}
                >
                  {t.manage}
                </Button>
              </Tip>
            }
          />
        </div>
      )}
    </div>
  );
}
