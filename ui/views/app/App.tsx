import { createEffect, createMemo, createSignal, on, onCleanup, Show } from 'solid-js';
import type { CatalogIndex } from '../../gamedata/catalogIndex';
import { afterNextFrame, nextTask } from '../../gamedata/slices';
import { effectiveLanguage, type Language } from '../../settings/language';
import { prepareCatalogItems } from '../../travel/items';
import { progressOncePerFrame, runAttempt, type LoadGameData, type Phase, type WholeIndexSteps } from '../app/attempt';
import type { StartupValues } from '../app/pageStart';
import { MainView } from '../overlay/MainView';
import { LanguageProvider } from '../../settings/i18n';
import { ThemeContainer } from '../../theme/ThemeContainer';
import { LoadingScreen } from './LoadingScreen';

type ReadyPhase = Extract<Phase, { name: 'ready' }>;
type ShownPhase = Extract<Phase, { name: 'loading' } | { name: 'failed' }>;

/** The page's top level: the loading screen while a catalog is downloaded, then the main view. */
export function App(props: { startup: StartupValues; loadGameData: LoadGameData }) {
  const startup = props.startup;
  const [attempt, setAttempt] = createSignal(0);
  const [phase, setPhase] = createSignal<Phase>({ name: 'starting' });
  const lang = effectiveLanguage(startup.settings, startup.systemLanguage);

  createEffect(
    on(attempt, () => {
      const flag = { current: true };
      void runAttempt(props.loadGameData, progressOncePerFrame(setPhase), flag, wholeIndexSteps(lang));
      onCleanup(() => {
        flag.current = false;
      });
    }),
  );

  const ready = createMemo(() => (phase().name === 'ready' ? (phase() as ReadyPhase) : null));
  const shown = () => phase() as ShownPhase;
  // The main view is made once; a newer index (the whole one, a refresh) reaches it as a new value.
  const base = (): CatalogIndex => ready()!.base;
  const wholeNow = () => ready()?.wholeNow?.();

  return (
    <Show
      when={ready() !== null}
      fallback={
        <LanguageProvider lang={lang}>
          <ThemeContainer theme={startup.settings.theme} header={startup.settings.header}>
            <Show when={phase().name !== 'starting'}>
              <LoadingScreen
                phase={shown()}
                onRetry={() => {
                  setPhase({ name: 'loading', progress: 0 });
                  setAttempt((n) => n + 1);
                }}
              />
            </Show>
          </ThemeContainer>
        </LanguageProvider>
      }
    >
      <MainView startup={startup} base={base()} wholeNow={wholeNow} />
    </Show>
  );
}

/** The whole index is built after the frame that shows the first one, and its items are made apart. */
function wholeIndexSteps(lang: Language): WholeIndexSteps {
  return {
    afterFirstFrame: () => afterNextFrame(),
    prepare: async (index) => {
      await nextTask();
      prepareCatalogItems(index, lang);
    },
  };
}
