/** The object the overlay's shell injects before any page script runs. */
export interface ShellBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  startDrag(): void;
  /** The URL under which the `portrait` scheme answers, to be followed by a path. */
  readonly portraitUrlPrefix: string;
}

export interface ShellGlobals {
  __PNJ_NATIVE__?: unknown;
  __PNJ_BRIDGE__?: ShellBridge;
}

/** The shell's bridge when the page is hosted natively, else null. */
export function shellBridge(scope: ShellGlobals): ShellBridge | null {
  return scope.__PNJ_NATIVE__ === true && scope.__PNJ_BRIDGE__ ? scope.__PNJ_BRIDGE__ : null;
}
