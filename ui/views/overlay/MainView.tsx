import { lazy, Suspense, useEffect, useState } from 'react';
import type { CatalogIndex } from '../../gamedata/catalogIndex';
import { host } from '../../host';
import { StoreProvider, useFlush, useStore } from '../../settings/store';
import { ThemeContainer } from '../../theme/ThemeContainer';
import type { StartupValues } from '../app/pageStart';
import { CloseGuardContext } from '../header/closeGuard';
import { NoticeLayer } from '../kit/Notices';
import { Launcher } from '../launcher/Launcher';
import { useUi } from './controller';
import { ItemsProvider } from './items';
import { OverlayProvider } from './OverlayProvider';
import { DamagedSettingsNotice, UnsavedSettingsNotice } from './StoredDataNotices';

// The sheet's code loads apart from the launcher's, so the start evaluates less script; it is
// fetched soon after the launcher shows, before anyone opens the sheet. A lazy component starts its
// load when first drawn: the sheet is not drawn before then, so that load stays off the start.
const loadSheet = () => import('../sheet/SettingsSheet');
// A failed load is tried once more: it would otherwise take the whole view down.
const SettingsSheet = lazy(() =>
  loadSheet()
    .catch(() => loadSheet())
    .then((module) => ({ default: module.SettingsSheet })),
);
const SHEET_PRELOAD_DELAY_MS = 1000;

interface MainViewProps {
  startup: StartupValues;
  /** The current index; a newer one from the refresh reaches the same store. */
  base: CatalogIndex;
  /** While `base` is not whole: makes it whole at once. */
  wholeNow?: () => void;
}

/** The main view: store, items, theme, notices, controller, launcher and the sheet above it. */
export function MainView({ startup, base, wholeNow }: MainViewProps) {
  return (
    <StoreProvider
      initial={startup.settings}
      systemLanguage={startup.systemLanguage}
      host={host}
      savedAtStart={startup.savedAtStart}
    >
      <ItemsProvider base={base} wholeNow={wholeNow}>
        <ThemedMainView damaged={startup.damaged} />
      </ItemsProvider>
    </StoreProvider>
  );
}

function ThemedMainView({ damaged }: { damaged: readonly string[] }) {
  const { settings } = useStore();
  const flush = useFlush();
  return (
    <ThemeContainer theme={settings.theme} header={settings.header}>
      <CloseGuardContext.Provider value={flush}>
        <NoticeLayer>
          <DamagedSettingsNotice damaged={damaged} />
          <UnsavedSettingsNotice />
          <OverlayProvider>
            <Launcher />
            <SheetOnceLoaded />
          </OverlayProvider>
        </NoticeLayer>
      </CloseGuardContext.Provider>
    </ThemeContainer>
  );
}

/** The sheet, drawn once its code is there or as soon as someone opens it. */
function SheetOnceLoaded() {
  const ui = useUi();
  const [loaded, setLoaded] = useState(false);
  useEffect(() => {
    let current = true;
    const timer = setTimeout(
      () =>
        void loadSheet().then(
          () => current && setLoaded(true),
          () => undefined,
        ),
      SHEET_PRELOAD_DELAY_MS,
    );
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, []);
  if (!loaded && ui.sheet.section === null) return null;
  return (
    <Suspense fallback={null}>
      <SettingsSheet />
    </Suspense>
  );
}
