import { createContext, useCallback, useContext, useEffect, useMemo, type ReactNode } from 'react';
import {
  Button,
  Text,
  UNSTABLE_Toast as Toast,
  UNSTABLE_ToastContent as ToastContent,
  UNSTABLE_ToastRegion as ToastRegion,
} from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { NoticeQueue, type NoticeRequest, type NoticeText } from './noticeQueue';
import { CrossIcon } from '../icons';
import './notices.css';

const NoticeContext = createContext<NoticeQueue | null>(null);

function useNoticeQueue(): NoticeQueue {
  const queue = useContext(NoticeContext);
  if (!queue) throw new Error('useNotices outside the notice layer');
  return queue;
}

/** Shows a notice; inside the notice layer only. */
export function useNotices(): (request: NoticeRequest) => void {
  const queue = useNoticeQueue();
  return useMemo(() => (request: NoticeRequest) => queue.show(request), [queue]);
}

/** Takes away the notice with this unique id, if one is shown; inside the notice layer only. */
export function useNoticeDismiss(): (uniqueId: string) => void {
  const queue = useNoticeQueue();
  return useMemo(() => (uniqueId: string) => queue.dismiss(uniqueId), [queue]);
}

/** The notice layer: the kit's toast region, fed by our own queue. */
export function NoticeLayer({ children }: { children: ReactNode }) {
  const queue = useMemo(() => new NoticeQueue(), []);

  useEffect(() => {
    const pause = () => queue.setPaused('window', true);
    const resume = () => queue.setPaused('window', false);
    if (!document.hasFocus()) pause();
    window.addEventListener('blur', pause);
    window.addEventListener('focus', resume);
    return () => {
      window.removeEventListener('blur', pause);
      window.removeEventListener('focus', resume);
    };
  }, [queue]);

  // The region mounts and unmounts with its notices, so focus is tracked on whatever element it has now.
  const trackFocus = useCallback(
    (region: HTMLDivElement | null) => {
      if (!region) {
        queue.setPaused('focus', false);
        queue.setPaused('hover', false);
        return;
      }
      region.addEventListener('focusin', () => queue.setPaused('focus', true));
      region.addEventListener('focusout', (e) => {
        if (!region.contains(e.relatedTarget as Node | null)) queue.setPaused('focus', false);
      });
    },
    [queue],
  );

  return (
    <NoticeContext.Provider value={queue}>
      {children}
      <ToastRegion
        queue={queue.kit}
        className="notices"
        onPointerEnter={() => queue.setPaused('hover', true)}
        onPointerLeave={() => queue.setPaused('hover', false)}
        ref={trackFocus}
      >
        {({ toast }) => (
          <Toast toast={toast} className="notice" data-notice={toast.content.uniqueId}>
            <ToastContent className="notice__body">
              <Text slot="title">
                <NoticeBody text={toast.content.body} />
              </Text>
            </ToastContent>
            {toast.content.action}
            <Button slot="close" className="notice__close">
              <CrossIcon />
            </Button>
          </Toast>
        )}
      </ToastRegion>
    </NoticeContext.Provider>
  );
}

/** A notice's text in the language of the moment, drawn again when the language changes. */
function NoticeBody({ text }: { text: NoticeText }) {
  const { t } = useI18n();
  return <>{text(t)}</>;
}
