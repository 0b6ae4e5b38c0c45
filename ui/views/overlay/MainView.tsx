import type { CatalogIndex } from '../../gamedata/catalogIndex';
import { host } from '../../host';
import { StoreProvider, useFlush, useStore } from '../../settings/store';
import { ThemeContainer } from '../../theme/ThemeContainer';
import type { StartupValues } from '../app/pageStart';
import { CloseGuardContext } from '../header/closeGuard';
import { NoticeLayer } from '../kit/Notices';
import { Launcher } from '../launcher/Launcher';
import { OverlayProvider } from './OverlayProvider';
import { SettingsSheet } from '../sheet/SettingsSheet';

interface MainViewProps {
  startup: StartupValues;
  /** The current index; a newer one from the refresh reaches the same store. */
  base: CatalogIndex;
}

/** The main view: store, theme, notices, controller, launcher and the sheet above it. */
export function MainView({ startup, base }: MainViewProps) {
  return (
    <StoreProvider initial={startup.settings} systemLanguage={startup.systemLanguage} base={base} host={host}>
      <ThemedMainView />
    </StoreProvider>
  );
}

function ThemedMainView() {
  const { settings } = useStore();
  const flush = useFlush();
  return (
    <ThemeContainer theme={settings.theme} header={settings.header}>
      <CloseGuardContext.Provider value={flush}>
        <NoticeLayer>
          <OverlayProvider>
            <Launcher />
            <SettingsSheet />
          </OverlayProvider>
        </NoticeLayer>
      </CloseGuardContext.Provider>
    </ThemeContainer>
  );
}
