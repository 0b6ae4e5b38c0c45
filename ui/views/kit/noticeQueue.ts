import type { ReactNode } from 'react';
import { UNSTABLE_ToastQueue as ToastQueue } from 'react-aria-components';
import type { Messages } from '../../settings/messages';
import { PausableTimer, systemClock, type TimerClock } from './noticeTimer';

/**
 * A notice's text, made from the texts of the language shown each time it is drawn: a notice
 * raised just before a change of language is read in the new one.
 */
export type NoticeText = (t: Messages) => ReactNode;

export interface NoticeRequest {
  /** Notices with the same unique id replace each other. */
  uniqueId: string;
  body: NoticeText;
  /** Hidden after this many milliseconds; null keeps it until dismissed. */
  timeoutMs: number | null;
  action?: ReactNode;
}

export interface NoticeContent {
  uniqueId: string;
  body: NoticeText;
  /** Drawn as it is; a component element here reads the language of the moment itself. */
  action?: ReactNode;
}

export type PauseReason = 'hover' | 'focus' | 'window';

interface Shown {
  key: string;
  timer: PausableTimer | null;
}

/**
 * Our own layer over the kit's toast queue: replacement by unique id, and timers that pause
 * while the pointer or the focus is on a notice or the window is in the background.
 */
export class NoticeQueue {
  readonly kit = new ToastQueue<NoticeContent>();
  private readonly shown = new Map<string, Shown>();
  private readonly pauses = new Set<PauseReason>();

  constructor(private readonly clock: TimerClock = systemClock) {}

  show(request: NoticeRequest): void {
    this.dismiss(request.uniqueId);
    const content: NoticeContent = { uniqueId: request.uniqueId, body: request.body, action: request.action };
    const entry: Shown = { key: '', timer: null };
    entry.key = this.kit.add(content, {
      onClose: () => {
        entry.timer?.cancel();
        if (this.shown.get(request.uniqueId) === entry) this.shown.delete(request.uniqueId);
      },
    });
    if (request.timeoutMs !== null) {
      entry.timer = new PausableTimer(() => this.kit.close(entry.key), request.timeoutMs, this.clock);
      if (this.pauses.size === 0) entry.timer.start();
    }
    this.shown.set(request.uniqueId, entry);
  }

  dismiss(uniqueId: string): void {
    const entry = this.shown.get(uniqueId);
    if (entry) this.kit.close(entry.key);
  }

  setPaused(reason: PauseReason, paused: boolean): void {
    if (paused) this.pauses.add(reason);
    else this.pauses.delete(reason);
    for (const { timer } of this.shown.values()) {
      if (!timer) continue;
      if (this.pauses.size > 0) timer.pause();
      else timer.start();
    }
  }

  /** The unique ids of the notices shown now, newest first. */
  visibleIds(): string[] {
    return this.kit.visibleToasts.map((t) => t.content.uniqueId);
  }
}
