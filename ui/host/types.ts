/** What the update task found at this launch. */
export interface UpdateReady {
  version: string;
  installed: boolean;
}

/** The page's one interface to whatever hosts it: the overlay's shell or a plain browser. */
export interface HostServices {
  readonly native: boolean;
  systemLocale(): Promise<string | null>;
  loadSettings(): Promise<unknown>;
  saveSettings(settings: unknown): Promise<void>;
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
