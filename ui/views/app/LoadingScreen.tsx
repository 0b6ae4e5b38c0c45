import { Show } from 'solid-js';
import { progressPercent, type Phase } from '../app/attempt';
import { HeaderBar } from '../header/HeaderBar';
import { LogoMark } from '../icons';
import { useI18n } from '../../settings/i18n';

type ShownPhase = Extract<Phase, { name: 'loading' } | { name: 'failed' }>;

interface LoadingScreenProps {
  phase: ShownPhase;
  onRetry(): void;
}

/** Shown until the first catalog index exists: progress, or why it failed and a retry. */
export function LoadingScreen(props: LoadingScreenProps) {
  const { t } = useI18n();
  const progress = () => (props.phase.name === 'loading' ? props.phase.progress : null);
  const reason = () => (props.phase.name === 'failed' ? props.phase.reason : null);
  return (
    <>
      {/* The bar is the same through a download's hundreds of progress reports: it is not drawn again for them. */}
      <HeaderBar title="PNJ" variant="pbar--slim" />
      <main class="boot" aria-live="polite">
        <LogoMark class={progress() !== null ? 'boot__mark is-loading' : 'boot__mark'} />
        <Show
          when={progress() !== null}
          fallback={
            <>
              <h1 class="boot__title">{t().offlineTitle}</h1>
              <p class="boot__hint">{reason() ? t().veltraDbError(reason()!) : t().offlineHint}</p>
              {/* Drawn anew at each failure, so Enter retries straight away, then again after a failed retry. */}
              <button ref={(button) => queueMicrotask(() => button.focus())} type="button" class="button-primary" onClick={() => props.onRetry()}>
                {t().retry}
              </button>
            </>
          }
        >
          <LoadingProgress progress={progress()!} />
        </Show>
      </main>
    </>
  );
}

function LoadingProgress(props: { progress: number }) {
  const { t } = useI18n();
  const n = () => progressPercent(props.progress);
  return (
    <>
      <h1 class="boot__title">{t().loading({ percent: t().percent({ n: n() }) })}</h1>
      <div class="boot__bar" role="progressbar" aria-label={t().loadingLabel} aria-valuemin={0} aria-valuemax={100} aria-valuenow={n()}>
        <div class="boot__fill" style={{ width: `${props.progress * 100}%` }} />
      </div>
    </>
  );
}
