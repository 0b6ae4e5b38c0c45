/** The object the overlay's shell injects before any page script runs. */
export interface ShellBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  startDrag(): void;
  /** The URL under which the `portrait` scheme answers, to be followed by a path. */
  readonly portraitUrlPrefix: string;
  /** The endpoints the overlay runs with: the build's, or a development build's overrides. */
  readonly endpoints?: Readonly<{ apiBaseUrl?: unknown }>;
  /**
   * The stored catalog as load_catalog answers it, from a read the shell started before the
   * page's scripts loaded; given once, then null.
   */
  takeStoredCatalog?(): Promise<unknown> | null;
}

export interface ShellGlobals {
  __PNJ_NATIVE__?: unknown;
  __PNJ_BRIDGE__?: ShellBridge;
}

/** The shell's bridge when the page is hosted natively, else null. */
export function shellBridge(scope: ShellGlobals): ShellBridge | null {
  return scope.__PNJ_NATIVE__ === true && scope.__PNJ_BRIDGE__ ? scope.__PNJ_BRIDGE__ : null;
}
