import { useEffect } from 'react';
import type { Messages } from '../../settings/messages';
import { useSaveStatus } from '../../settings/store';
import { useNoticeDismiss, useNotices } from '../kit/Notices';

export const DAMAGED_NOTICE_ID = 'damaged';
export const UNSAVED_NOTICE_ID = 'unsaved';

/**
 * Tells, as the main view starts, that stored settings could not be read and where each
 * unreadable file was set aside; stays until dismissed. Raised here, not at page start, so a
 * loading screen before it cannot lose it.
 */
export function DamagedSettingsNotice({ damaged }: { damaged: readonly string[] }) {
  const show = useNotices();
  useEffect(() => {
    if (damaged.length === 0) return;
    const paths = damaged.map((path, index) => (
      <span key={index} className="notice__path">
        {path}
      </span>
    ));
    const body = (t: Messages) => (
      <>
        {t.settingsDamaged}
        {paths}
      </>
    );
    show({ uniqueId: DAMAGED_NOTICE_ID, body, timeoutMs: null });
  }, [damaged, show]);
  return null;
}

/**
 * Tells once per run of failed saves that changes are not stored, and takes the notice away once
 * a save goes through; a failing disk is not told again at every change.
 */
export function UnsavedSettingsNotice() {
  const { failedRuns, failing } = useSaveStatus();
  const show = useNotices();
  const dismiss = useNoticeDismiss();
  useEffect(() => {
    if (failedRuns > 0) show({ uniqueId: UNSAVED_NOTICE_ID, body: (t) => t.settingsNotSaved, timeoutMs: null });
  }, [failedRuns, show]);
  useEffect(() => {
    if (!failing) dismiss(UNSAVED_NOTICE_ID);
  }, [failing, dismiss]);
  return null;
}
