/** The shortest time a paused notice still shows once it resumes. */
export const MIN_RESUME_MS = 1000;

export interface TimerClock {
  now(): number;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const systemClock: TimerClock = {
  now: () => Date.now(),
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * A countdown that can be paused; on resume it runs for what remained, never less than
 * MIN_RESUME_MS, so a notice the user just looked away from does not vanish at once.
 */
export class PausableTimer {
  private handle: unknown = null;
  private startedAt = 0;
  private remaining: number;
  private done = false;

  constructor(
    private readonly onExpire: () => void,
    delayMs: number,
    private readonly clock: TimerClock = systemClock,
  ) {
    this.remaining = delayMs;
  }

  get running(): boolean {
    return this.handle !== null;
  }

  start(): void {
    if (this.done || this.handle !== null) return;
    this.startedAt = this.clock.now();
    this.handle = this.clock.setTimeout(() => {
      this.handle = null;
      this.done = true;
      this.onExpire();
    }, this.remaining);
  }

  pause(): void {
    if (this.handle === null) return;
    this.clock.clearTimeout(this.handle);
    this.handle = null;
    this.remaining = Math.max(MIN_RESUME_MS, this.remaining - (this.clock.now() - this.startedAt));
  }

  cancel(): void {
    if (this.handle !== null) this.clock.clearTimeout(this.handle);
    this.handle = null;
    this.done = true;
  }
}
