/** What the update task found at this launch. */
export interface UpdateReady {
  version: string;
  installed: boolean;
}

/** The stored settings as the host found them at this start. */
export interface StoredSettings {
  /** The stored document as it was read (any JSON value), or null when nothing usable is stored. */
  document: unknown;
  /** Where each stored file that could not be read was set aside at this launch, to be told to the user. */
  damaged: string[];
  /** The launcher's first frame as last stored beside the catalog (any JSON value), or null. */
  firstFrame: unknown;
}

/** The page's one interface to whatever hosts it: the overlay's shell or a plain browser. */
export interface HostServices {
  readonly native: boolean;
  systemLocale(): Promise<string | null>;
  loadSettings(): Promise<StoredSettings>;
  /** Stores the settings, and with them the launcher's first frame made for them when one is given. */
  saveSettings(settings: unknown, firstFrame?: unknown): Promise<void>;
  loadCatalog(): Promise<unknown>;
  saveCatalog(catalog: unknown): Promise<void>;
  copy(text: string): Promise<void>;
  setOpacity(opacity: number): Promise<void>;
  minimize(): Promise<void>;
  close(): Promise<void>;
  portraitUrl(npcId: number): string;
  watchUpdate(onUpdate: (update: UpdateReady) => void): () => void;
  restartToUpdate(): Promise<void>;
  openDownloadPage(): Promise<void>;
}
