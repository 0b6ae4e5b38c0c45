import { createEffect, createMemo, createSignal, onCleanup, onMount, Show } from 'solid-js';
import { Dynamic } from 'solid-js/web';
import type { CatalogIndex } from '../../gamedata/catalogIndex';
import { firstFrameKeyFor, makeFirstFrame } from '../../gamedata/firstFrame';
import { host } from '../../host';
import type { StartupValues } from '../app/pageStart';
import { CloseGuardContext } from '../header/closeGuard';
import { NoticeLayer } from '../kit/Notices';
import { Launcher } from '../launcher/Launcher';
import { npcIdsNamedBy } from '../../settings/reads';
import { StoreProvider, useStore, type FirstFrameSource } from '../../settings/store';
import { ThemeContainer } from '../../theme/ThemeContainer';
import { ItemsProvider } from './items';
import { useUi } from './controller';
import { OverlayProvider } from './OverlayProvider';
import { DamagedSettingsNotice, UnsavedSettingsNotice } from './StoredDataNotices';

interface MainViewProps {
  startup: StartupValues;
  /** The current index; a newer one from the refresh reaches the same store. */
  base: CatalogIndex;
  /** While `base` is not whole: makes it whole at once. */
  wholeNow?: () => void;
}

// The sheet's code loads apart from the launcher's, so the start evaluates less script; it is
// fetched once the launcher's first frame is painted, before anyone opens the sheet.
const loadSheet = () => import('../sheet/SettingsSheet');
const SHEET_PRELOAD_DELAY_MS = 1000;
type SheetView = Awaited<ReturnType<typeof loadSheet>>['SettingsSheet'];

/** The main view: store, items, theme, notices, controller, launcher and the sheet above it. */
export function MainView(props: MainViewProps) {
  const startup = props.startup;
  return (
    <StoreProvider
      initial={startup.settings}
      systemLanguage={startup.systemLanguage}
      host={host}
      savedAtStart={startup.savedAtStart}
      firstFrame={firstFrameSource(() => props.base, startup.firstFrame?.key ?? null)}
    >
      <ItemsProvider base={props.base} wholeNow={props.wholeNow}>
        <ThemedMainView damaged={startup.damaged} />
      </ItemsProvider>
    </StoreProvider>
  );
}

/** The launcher's first frame for the settings, from the index shown now. */
function firstFrameSource(index: () => CatalogIndex, storedKey: string | null): FirstFrameSource {
  return {
    storedKey,
    key: (settings) => firstFrameKeyFor(index(), npcIdsNamedBy(settings)),
    document: (settings) => makeFirstFrame(index(), npcIdsNamedBy(settings)),
  };
}

function ThemedMainView(props: { damaged: readonly string[] }) {
  const { settings, flush } = useStore();
  // Only a change of theme or header restyles the page, not every change of the settings.
  const theme = createMemo(() => settings().theme);
  const header = createMemo(() => settings().header);
  return (
    <ThemeContainer theme={theme()} header={header()}>
      <CloseGuardContext.Provider value={flush}>
        <NoticeLayer>
          <DamagedSettingsNotice damaged={props.damaged} />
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

/** The sheet, drawn once its code is there; opening it before then loads it at once. */
function SheetOnceLoaded() {
  const ui = useUi();
  const [sheet, setSheet] = createSignal<SheetView | null>(null);
  let loading: Promise<void> | null = null;
  const load = () => {
    // A failed load is tried once more, and again at the next opening.
    loading ??= loadSheet()
      .catch(() => loadSheet())
      .then(
        (module) => void setSheet(() => module.SettingsSheet),
        () => {
          loading = null;
        },
      );
  };
  // A second after the launcher is in: the start's own work (the rest of the index) goes first.
  onMount(() => {
    const timer = setTimeout(load, SHEET_PRELOAD_DELAY_MS);
    onCleanup(() => clearTimeout(timer));
  });
  createEffect(() => {
    if (ui.sheet().section !== null) load();
  });
  return <Show when={sheet()}>{(view) => <Dynamic component={view()} />}</Show>;
}
