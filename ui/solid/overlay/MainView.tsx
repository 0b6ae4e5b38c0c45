import type { CatalogIndex } from '../../gamedata/catalogIndex';
import { host } from '../../host';
import type { StartupValues } from '../../views/app/pageStart';
import { CloseGuardContext } from '../header/closeGuard';
import { NoticeLayer } from '../kit/Notices';
import { Launcher } from '../launcher/Launcher';
import { StoreProvider, useStore } from '../settings/store';
import { ThemeContainer } from '../theme/ThemeContainer';
import { ItemsProvider } from './items';
import { OverlayProvider } from './OverlayProvider';
import { DamagedSettingsNotice, UnsavedSettingsNotice } from './StoredDataNotices';

interface MainViewProps {
  startup: StartupValues;
  /** The current index; a newer one from the refresh reaches the same store. */
  base: CatalogIndex;
  /** While `base` is not whole: makes it whole at once. */
  wholeNow?: () => void;
}

/** The main view: store, items, theme, notices, controller and launcher. */
export function MainView(props: MainViewProps) {
  const startup = props.startup;
  return (
    <StoreProvider initial={startup.settings} systemLanguage={startup.systemLanguage} host={host} savedAtStart={startup.savedAtStart}>
      <ItemsProvider base={props.base} wholeNow={props.wholeNow}>
        <ThemedMainView damaged={startup.damaged} />
      </ItemsProvider>
    </StoreProvider>
  );
}

function ThemedMainView(props: { damaged: readonly string[] }) {
  const { settings, flush } = useStore();
  return (
    <ThemeContainer theme={settings().theme} header={settings().header}>
      <CloseGuardContext.Provider value={flush}>
        <NoticeLayer>
          <DamagedSettingsNotice damaged={props.damaged} />
          <UnsavedSettingsNotice />
          <OverlayProvider>
            <Launcher />
          </OverlayProvider>
        </NoticeLayer>
      </CloseGuardContext.Provider>
    </ThemeContainer>
  );
}
