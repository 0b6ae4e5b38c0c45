import { memo } from 'react';
import { Button } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { HeaderBar } from '../header/HeaderBar';
import { LogoMark } from '../icons';
import { progressPercent, type Phase } from './attempt';

interface LoadingScreenProps {
  phase: Extract<Phase, { name: 'loading' } | { name: 'failed' }>;
  onRetry(): void;
}

/** Shown until the first catalog index exists: progress, or why it failed and a retry. */
export function LoadingScreen({ phase, onRetry }: LoadingScreenProps) {
  const { t } = useI18n();
  const loading = phase.name === 'loading';
  return (
    <>
      <LoadingBar />
      <main className="boot" aria-live="polite">
        <LogoMark className={loading ? 'boot__mark is-loading' : 'boot__mark'} />
        {loading ? (
          <LoadingProgress progress={phase.progress} />
        ) : (
          <>
            <h1 className="boot__title">{t.offlineTitle}</h1>
            <p className="boot__hint">{phase.reason ? t.veltraDbError(phase.reason) : t.offlineHint}</p>
            {/* Drawn anew at each failure, so Enter retries straight away, then again after a failed retry. */}
            <Button className="button-primary" onPress={onRetry} autoFocus>
              {t.retry}
            </Button>
          </>
        )}
      </main>
    </>
  );
}

// The bar is the same through a download's hundreds of progress reports: it is not drawn again for them.
const LoadingBar = memo(function LoadingBar() {
  return <HeaderBar title="PNJ" variant="pbar--slim" profiles={false} settings={false} />;
});

function LoadingProgress({ progress }: { progress: number }) {
  const { t } = useI18n();
  const n = progressPercent(progress);
  return (
    <>
      <h1 className="boot__title">{t.loading({ percent: t.percent({ n }) })}</h1>
      <div
        className="boot__bar"
        role="progressbar"
        aria-label={t.loadingLabel}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={n}
      >
        <div className="boot__fill" style={{ width: `${progress * 100}%` }} />
      </div>
    </>
  );
}
