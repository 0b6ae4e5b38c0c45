import { readFirstFrame, type CheckedFirstFrame } from '../../gamedata/firstFrame';
import type { HostServices } from '../../host/types';
import { repairSettings, type Settings } from '../../settings/document';
import { systemLanguageFrom, type Language } from '../../settings/language';
import { npcIdsNamedBy } from '../../settings/reads';

/** What the page reads once before drawing anything, fixed for its life. */
export interface StartupValues {
  systemLanguage: Language;
  settings: Settings;
  /** Where stored files that could not be read were set aside at this launch; the main view tells the user. */
  damaged: readonly string[];
  /** Whether the repaired settings were stored at start; the main view tells the user when not. */
  savedAtStart: boolean;
  /** The NPCs the settings name: what the launcher can show before anyone searches. */
  firstNpcIds: ReadonlySet<number>;
  /** The launcher's first frame stored beside the catalog, when it was made for these settings. */
  firstFrame: CheckedFirstFrame | null;
}

/**
 * Asks the system language, loads and repairs the settings and saves the repaired form back
 * at once, unless it is already what is stored (a start after a clean exit: no write, and no round
 * trip before the first frame), and checks the first frame stored beside the catalog against them.
 * Host failures count as absent values, and after a failed load nothing is saved at start;
 * a failed save does not stop the start.
 */
export async function readStartup(host: Pick<HostServices, 'systemLocale' | 'loadSettings' | 'saveSettings'>): Promise<StartupValues> {
  // Both questions go out together: neither answer depends on the other.
  const [locale, stored] = await Promise.all([
    host.systemLocale().catch(() => null),
    host.loadSettings().catch(() => null),
  ]);
  const systemLanguage = systemLanguageFrom(locale);
  const settings = repairSettings(stored?.document ?? null, systemLanguage);
  // A load that failed may have left the user's document in place: defaults are not written over it
  // at start (the first change the user makes is saved as usual).
  const savedAtStart =
    stored !== null &&
    (storedAsIs(stored.document, settings) ||
      (await host.saveSettings(settings).then(
        () => true,
        () => false,
      )));
  const firstNpcIds = npcIdsNamedBy(settings);
  const firstFrame = readFirstFrame(stored?.firstFrame ?? null, firstNpcIds);
  return { systemLanguage, settings, damaged: stored?.damaged ?? [], savedAtStart, firstNpcIds, firstFrame };
}

/** Whether the stored document is the repaired one, member for member and in the same order. */
function storedAsIs(stored: unknown, repaired: Settings): boolean {
  return stored !== null && typeof stored === 'object' && JSON.stringify(stored) === JSON.stringify(repaired);
}

/** The page's mount point; its absence is a broken page, not a state to show. */
export function findRoot(doc: Pick<Document, 'getElementById'>): HTMLElement {
  const root = doc.getElementById('root');
  if (!root) throw new Error('missing #root');
  return root;
}
