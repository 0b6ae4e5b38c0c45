import { createEffect, For, on } from 'solid-js';
import type { Messages } from '../../settings/messages';
import { useNotices } from '../kit/Notices';
import { useStore } from '../../settings/store';

export const DAMAGED_NOTICE_ID = 'damaged';
export const UNSAVED_NOTICE_ID = 'unsaved';

/**
 * Tells, as the main view starts, that stored settings could not be read and where each
 * unreadable file was set aside; stays until dismissed. Raised here, not at page start, so a
 * loading screen before it cannot lose it.
 */
export function DamagedSettingsNotice(props: { damaged: readonly string[] }) {
  const notices = useNotices();
  if (props.damaged.length > 0) {
    const paths = props.damaged;
    const body = (t: Messages) => (
      <>
        {t.settingsDamaged}
        <For each={paths}>{(path) => <span class="notice__path">{path}</span>}</For>
      </>
    );
    notices.show({ uniqueId: DAMAGED_NOTICE_ID, body, timeoutMs: null });
  }
  return null;
}

/**
 * Tells once per run of failed saves that changes are not stored, and takes the notice away once
 * a save goes through; a failing disk is not told again at every change.
 */
export function UnsavedSettingsNotice() {
  const { saveStatus } = useStore();
  const notices = useNotices();
  createEffect(
    on(
      () => saveStatus().failedRuns,
      (failedRuns) => {
        if (failedRuns > 0) notices.show({ uniqueId: UNSAVED_NOTICE_ID, body: (t) => t.settingsNotSaved, timeoutMs: null });
      },
    ),
  );
  createEffect(() => {
    if (!saveStatus().failing) notices.dismiss(UNSAVED_NOTICE_ID);
  });
  return null;
}
