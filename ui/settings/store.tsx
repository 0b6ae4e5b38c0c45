import { createContext, createEffect, createMemo, createSignal, onCleanup, untrack, useContext, type Accessor, type JSX } from 'solid-js';
import type { HostServices } from '../host/types';
import type { Settings } from './document';
import { effectiveLanguage, type Language } from './language';
import { createSaveQueue, nextSaveStatus, startingSaveStatus, type SaveStatus } from './saveQueue';
import { LanguageProvider } from './i18n';

/** A change of the settings: the whole next document from the current one. */
export type SettingsChange = (settings: Settings) => Settings;

export interface StoreValue {
  readonly settings: Accessor<Settings>;
  /** Applies the change to the current document at once, shows it everywhere and schedules its save. */
  readonly update: (change: SettingsChange) => void;
  /** Forces the pending save out; completes when it is written (or has failed and been logged). */
  readonly flush: () => Promise<void>;
  /** How saving has gone: the runs of failed saves so far, and whether the last save failed. */
  readonly saveStatus: Accessor<SaveStatus>;
}

export const OUTSIDE_STORE_PROVIDER = 'useStore outside StoreProvider';

/** Where the store gets the launcher's first frame to store with the settings, for the next start. */
export interface FirstFrameSource {
  /**
   * Equal for first frames with the same content; null while none can be made for these settings.
   * Asked at every change of the settings, so cheap; may read reactive state.
   */
  key(settings: Settings): string | null;
  /** The first frame itself, made only when it is to be stored. */
  document(settings: Settings): unknown;
  /** The key of the first frame that was already stored at start. */
  readonly storedKey: string | null;
}

const StoreContext = createContext<StoreValue>();

export interface StoreProviderProps {
  /** The document loaded, repaired and saved back at page start. */
  readonly initial: Settings;
  readonly systemLanguage: Language;
  readonly host: HostServices;
  /** Whether that document was stored at page start; a failure there opens the first run of failed saves. */
  readonly savedAtStart?: boolean;
  /** When given, each save whose first frame differs from the one stored last stores it too. */
  readonly firstFrame?: FirstFrameSource;
  readonly children: JSX.Element;
}

/** Owns the live settings document; everything inside reads it and changes it through `update`. */
export function StoreProvider(props: StoreProviderProps) {
  const host = props.host;
  const [settings, setSettings] = createSignal(props.initial);
  const [saveStatus, setSaveStatus] = createSignal(startingSaveStatus(props.savedAtStart ?? true));
  const frames = props.firstFrame;
  let storedFrameKey = frames?.storedKey ?? null;
  const save = (document: Settings): Promise<void> => {
    const key = frames ? untrack(() => frames.key(document)) : null;
    if (!frames || key === null || key === storedFrameKey) return host.saveSettings(document);
    storedFrameKey = key;
    return host.saveSettings(document, untrack(() => frames.document(document))).catch((error: unknown) => {
      storedFrameKey = null;
      throw error;
    });
  };
  const queue = createSaveQueue<Settings>(save, {
    onOutcome: (outcome) => setSaveStatus((status) => nextSaveStatus(status, outcome)),
  });
  // A first frame can change without the settings: when the whole index or a newer catalog comes.
  // Never over a document that could not be loaded or stored at start: the user's first change saves it.
  if (frames && (props.savedAtStart ?? true)) {
    const key = createMemo(() => frames.key(settings()));
    createEffect(() => {
      const now = key();
      if (now !== null && now !== storedFrameKey) queue.schedule(untrack(settings));
    });
  }

  const update = (change: SettingsChange) => {
    // The document of the moment, whether the change comes from a handler or an effect.
    const current = untrack(settings);
    const next = change(current);
    if (next === current) return;
    setSettings(next);
    queue.schedule(next);
  };

  let appliedOpacity: number | null = null;
  createEffect(() => {
    const opacity = settings().opacity;
    if (appliedOpacity === opacity) return;
    appliedOpacity = opacity;
    // Opacity failures are neither waited for nor reported.
    host.setOpacity(opacity).catch(() => undefined);
  });

  const flushWhenHidden = () => {
    if (document.visibilityState === 'hidden') void queue.flush();
  };
  const flushOnLeave = () => void queue.flush();
  document.addEventListener('visibilitychange', flushWhenHidden);
  window.addEventListener('pagehide', flushOnLeave);
  // The overlay's shell asks the page to close (fires beforeunload) before ending on a session signal.
  window.addEventListener('beforeunload', flushOnLeave);
  onCleanup(() => {
    document.removeEventListener('visibilitychange', flushWhenHidden);
    window.removeEventListener('pagehide', flushOnLeave);
    window.removeEventListener('beforeunload', flushOnLeave);
  });

  const lang = () => effectiveLanguage(settings(), props.systemLanguage);
  const value: StoreValue = { settings, update, flush: queue.flush, saveStatus };
  return (
    <StoreContext.Provider value={value}>
      <LanguageProvider lang={lang()}>{props.children}</LanguageProvider>
    </StoreContext.Provider>
  );
}

export function useStore(): StoreValue {
  const value = useContext(StoreContext);
  if (value === undefined) throw new Error(OUTSIDE_STORE_PROVIDER);
  return value;
}
