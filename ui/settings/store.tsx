import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { HostServices } from '../host/types';
import type { Settings } from './document';
import { LanguageProvider } from './i18n';
import { effectiveLanguage, type Language } from './language';
import { createSaveQueue, nextSaveStatus, startingSaveStatus, type SaveStatus } from './saveQueue';

/** A change of the settings: the whole next document from the current one. */
export type SettingsChange = (settings: Settings) => Settings;

export interface StoreValue {
  readonly settings: Settings;
  /** Applies the change to the current document at once, shows it everywhere and schedules its save. */
  readonly update: (change: SettingsChange) => void;
}

export const OUTSIDE_STORE_PROVIDER = 'useStore outside StoreProvider';

const StoreContext = createContext<StoreValue | null>(null);
const FlushContext = createContext<(() => Promise<void>) | null>(null);
const SaveStatusContext = createContext<SaveStatus | null>(null);

export interface StoreProviderProps {
  /** The document loaded, repaired and saved back at page start. */
  readonly initial: Settings;
  readonly systemLanguage: Language;
  readonly host: HostServices;
  /** Whether that document was stored at page start; a failure there opens the first run of failed saves. */
  readonly savedAtStart?: boolean;
  readonly children: ReactNode;
}

/** Owns the live settings document; everything inside reads it and changes it through `update`. */
export function StoreProvider({ initial, systemLanguage, host, savedAtStart = true, children }: StoreProviderProps) {
  const [settings, setSettings] = useState(initial);
  const [saveStatus, setSaveStatus] = useState(() => startingSaveStatus(savedAtStart));
  // The document the next change applies to, ahead of React's rendering, so changes never skip one another.
  const current = useRef(initial);
  const queue = useMemo(
    () =>
      createSaveQueue<Settings>((document) => host.saveSettings(document), {
        onOutcome: (outcome) => setSaveStatus((status) => nextSaveStatus(status, outcome)),
      }),
    [host],
  );
  const appliedOpacity = useRef<number | null>(null);

  const update = useCallback(
    (change: SettingsChange) => {
      const next = change(current.current);
      if (next === current.current) return;
      current.current = next;
      setSettings(next);
      queue.schedule(next);
    },
    [queue],
  );

  useEffect(() => {
    if (appliedOpacity.current === settings.opacity) return;
    appliedOpacity.current = settings.opacity;
    // Opacity failures are neither waited for nor reported.
    host.setOpacity(settings.opacity).catch(() => undefined);
  }, [host, settings.opacity]);

  useEffect(() => {
    const flushWhenHidden = () => {
      if (document.visibilityState === 'hidden') void queue.flush();
    };
    const flushOnLeave = () => void queue.flush();
    document.addEventListener('visibilitychange', flushWhenHidden);
    window.addEventListener('pagehide', flushOnLeave);
    // The overlay's shell asks the page to close (fires beforeunload) before ending on a session signal.
    window.addEventListener('beforeunload', flushOnLeave);
    return () => {
      document.removeEventListener('visibilitychange', flushWhenHidden);
      window.removeEventListener('pagehide', flushOnLeave);
      window.removeEventListener('beforeunload', flushOnLeave);
    };
  }, [queue]);

  const lang = effectiveLanguage(settings, systemLanguage);
  const value = useMemo(() => ({ settings, update }), [settings, update]);

  return (
    <FlushContext.Provider value={queue.flush}>
      <SaveStatusContext.Provider value={saveStatus}>
        <StoreContext.Provider value={value}>
          <LanguageProvider lang={lang}>{children}</LanguageProvider>
        </StoreContext.Provider>
      </SaveStatusContext.Provider>
    </FlushContext.Provider>
  );
}

export function useStore(): StoreValue {
  const value = useContext(StoreContext);
  if (value === null) throw new Error(OUTSIDE_STORE_PROVIDER);
  return value;
}

/** Forces the pending save out; completes when it is written (or has failed and been logged). */
export function useFlush(): () => Promise<void> {
  const flush = useContext(FlushContext);
  if (flush === null) throw new Error(OUTSIDE_STORE_PROVIDER);
  return flush;
}

/** How saving has gone: the runs of failed saves so far, and whether the last save failed. */
export function useSaveStatus(): SaveStatus {
  const status = useContext(SaveStatusContext);
  if (status === null) throw new Error(OUTSIDE_STORE_PROVIDER);
  return status;
}
