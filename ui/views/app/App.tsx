import { useEffect, useState } from 'react';
import { afterNextFrame, nextTask } from '../../gamedata/slices';
import { LanguageProvider } from '../../settings/i18n';
import { effectiveLanguage, type Language } from '../../settings/language';
import { ThemeContainer } from '../../theme/ThemeContainer';
import { prepareCatalogItems } from '../../travel/items';
import { MainView } from '../overlay/MainView';
import { progressOncePerFrame, runAttempt, type LoadGameData, type Phase, type WholeIndexSteps } from './attempt';
import { LoadingScreen } from './LoadingScreen';
import type { StartupValues } from './pageStart';

/** The page's top level: the loading screen while a catalog is downloaded, then the main view. */
export function App({ startup, loadGameData }: { startup: StartupValues; loadGameData: LoadGameData }) {
  const [attempt, setAttempt] = useState(0);
  const [phase, setPhase] = useState<Phase>({ name: 'starting' });

  const lang = effectiveLanguage(startup.settings, startup.systemLanguage);

  useEffect(() => {
    const flag = { current: true };
    void runAttempt(loadGameData, progressOncePerFrame(setPhase), flag, wholeIndexSteps(lang));
    return () => {
      flag.current = false;
    };
  }, [attempt, loadGameData, lang]);

  if (phase.name === 'ready') return <MainView startup={startup} base={phase.base} wholeNow={phase.wholeNow} />;

  return (
    <LanguageProvider lang={lang}>
      <ThemeContainer theme={startup.settings.theme} header={startup.settings.header}>
        {phase.name !== 'starting' && (
          <LoadingScreen
            phase={phase}
            onRetry={() => {
              setPhase({ name: 'loading', progress: 0 });
              setAttempt((n) => n + 1);
            }}
          />
        )}
      </ThemeContainer>
    </LanguageProvider>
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
