import { createContext, createSignal, createUniqueId, For, onCleanup, Show, untrack, useContext, type JSX } from 'solid-js';
import type { Language } from '../../settings/language';
import type { Messages } from '../../settings/messages';
import '../kit/notices.css';
import { PausableTimer, systemClock, type TimerClock } from '../kit/noticeTimer';
import { CrossIcon } from '../icons';
import { useI18n } from '../../settings/i18n';

/**
 * A notice's text, made from the texts of the language shown each time it is drawn: a notice
 * raised just before a change of language is read in the new one.
 */
export type NoticeText = (t: Messages) => JSX.Element;

export interface NoticeRequest {
  /** Notices with the same unique id replace each other. */
  uniqueId: string;
  body: NoticeText;
  /** Hidden after this many milliseconds; null keeps it until dismissed. */
  timeoutMs: number | null;
  /** Drawn as it is; a component here reads the language of the moment itself. */
  action?: () => JSX.Element;
}

export type PauseReason = 'hover' | 'focus' | 'window';

interface Shown extends NoticeRequest {
  timer: PausableTimer | null;
}

/**
 * The notices shown, newest first: replacement by unique id, and timers that pause while the
 * pointer or the focus is on a notice or the window is in the background.
 */
export class NoticeQueue {
  private readonly list = createSignal<readonly Shown[]>([]);
  private readonly pauses = new Set<PauseReason>();

  constructor(private readonly clock: TimerClock = systemClock) {}

  /** The notices shown now, newest first. */
  readonly shown = () => this.list[0]();

  show(request: NoticeRequest): void {
    this.dismiss(request.uniqueId);
    const entry: Shown = { ...request, timer: null };
    if (request.timeoutMs !== null) {
      entry.timer = new PausableTimer(() => this.remove(entry), request.timeoutMs, this.clock);
      if (this.pauses.size === 0) entry.timer.start();
    }
    this.list[1]((list) => [entry, ...list]);
  }

  dismiss(uniqueId: string): void {
    // Read apart from any effect that raises a notice, which would otherwise run again for it.
    const entry = untrack(this.shown).find((shown) => shown.uniqueId === uniqueId);
    if (entry) this.remove(entry);
  }

  setPaused(reason: PauseReason, paused: boolean): void {
    if (paused) this.pauses.add(reason);
    else this.pauses.delete(reason);
    for (const { timer } of untrack(this.shown)) {
      if (!timer) continue;
      if (this.pauses.size > 0) timer.pause();
      else timer.start();
    }
  }

  /** Cancels every timer: the layer is going, and its notices with it. */
  dispose(): void {
    for (const { timer } of untrack(this.shown)) timer?.cancel();
  }

  private remove(entry: Shown): void {
    entry.timer?.cancel();
    this.list[1]((list) => list.filter((shown) => shown !== entry));
  }
}

const NoticeContext = createContext<NoticeQueue>();

/** The notice layer's queue; inside the notice layer only. */
export function useNotices(): NoticeQueue {
  const queue = useContext(NoticeContext);
  if (!queue) throw new Error('useNotices outside the notice layer');
  return queue;
}

// The region's name, in the words screen readers have used for it so far.
const REGION_NAMES: Record<Language, (count: number) => string> = {
  fr: (n) => `${n} notification${n > 1 ? 's' : ''}.`,
  en: (n) => `${n} notification${n === 1 ? '' : 's'}.`,
  de: (n) => `${n} Benachrichtigung${n === 1 ? '' : 'en'}.`,
  es: (n) => `${n} ${n === 1 ? 'notificación' : 'notificaciones'}.`,
};

/** The notice layer: its children, and the region of the notices shown, there only while there are some. */
export function NoticeLayer(props: { children: JSX.Element }) {
  const queue = new NoticeQueue();

  const pause = () => queue.setPaused('window', true);
  const resume = () => queue.setPaused('window', false);
  if (!document.hasFocus()) pause();
  window.addEventListener('blur', pause);
  window.addEventListener('focus', resume);
  onCleanup(() => {
    window.removeEventListener('blur', pause);
    window.removeEventListener('focus', resume);
    queue.dispose();
  });

  return (
    <NoticeContext.Provider value={queue}>
      {props.children}
      <Show when={queue.shown().length > 0}>
        <NoticeRegion queue={queue} />
      </Show>
    </NoticeContext.Provider>
  );
}

function NoticeRegion(props: { queue: NoticeQueue }) {
  const queue = props.queue;
  const { t, lang } = useI18n();
  // The region goes with its last notice, and the pointer or the focus that was on it with it.
  onCleanup(() => {
    queue.setPaused('focus', false);
    queue.setPaused('hover', false);
  });
  return (
    <div
      class="notices"
      role="region"
      tabindex="-1"
      aria-label={REGION_NAMES[lang()](queue.shown().length)}
      onPointerEnter={() => queue.setPaused('hover', true)}
      onPointerLeave={() => queue.setPaused('hover', false)}
      onFocusIn={() => queue.setPaused('focus', true)}
      onFocusOut={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) queue.setPaused('focus', false);
      }}
    >
      <ol style={{ display: 'contents' }}>
        <For each={queue.shown()}>
          {(notice) => {
            const titleId = createUniqueId();
            return (
              <li style={{ display: 'contents' }}>
                <div data-notice={notice.uniqueId} class="notice" role="alertdialog" aria-modal="false" aria-labelledby={titleId} tabindex="0">
                  <div class="notice__body" role="alert" aria-atomic="true">
                    <span id={titleId}>{notice.body(t())}</span>
                  </div>
                  {notice.action?.()}
                  <button type="button" class="notice__close" aria-label={t().close} onClick={() => queue.dismiss(notice.uniqueId)}>
                    <CrossIcon />
                  </button>
                </div>
              </li>
            );
          }}
        </For>
      </ol>
    </div>
  );
}
