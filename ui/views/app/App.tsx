import { useEffect, useState } from 'react';
import { LanguageProvider } from '../../settings/i18n';
import { effectiveLanguage } from '../../settings/language';
import { ThemeContainer } from '../../theme/ThemeContainer';
import { MainView } from '../overlay/MainView';
import { runAttempt, type LoadGameData, type Phase } from './attempt';
import { LoadingScreen } from './LoadingScreen';
import type { StartupValues } from './pageStart';

/** The page's top level: the loading screen until an index exists, then the main view. */
export function App({ startup, loadGameData }: { startup: StartupValues; loadGameData: LoadGameData }) {
  const [attempt, setAttempt] = useState(0);
  const [phase, setPhase] = useState<Phase>({ name: 'loading', progress: 0 });

  useEffect(() => {
    const flag = { current: true };
    void runAttempt(loadGameData, setPhase, flag);
    return () => {
      flag.current = false;
    };
  }, [attempt, loadGameData]);

  if (phase.name === 'ready') return <MainView startup={startup} base={phase.base} />;

  const lang = effectiveLanguage(startup.settings, startup.systemLanguage);
  return (
    <LanguageProvider lang={lang}>
      <ThemeContainer theme={startup.settings.theme} header={startup.settings.header}>
        <LoadingScreen phase={phase} onRetry={() => setAttempt((n) => n + 1)} />
      </ThemeContainer>
    </LanguageProvider>
  );
}
