import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Button } from 'react-aria-components';
import { host } from '../../host';
import { toggleFavorite as toggleFavoriteChange } from '../../settings/changes';
import { useI18n } from '../../settings/i18n';
import { activeFavorites } from '../../settings/reads';
import { useFlush, useStore } from '../../settings/store';
import { copyText } from '../../travel/commands';
import { copyNotice } from '../../travel/menuTexts';
import { draftForItem } from '../editors/draft';
import { useNotices } from '../kit/Notices';
import type { NoticeText } from '../kit/noticeQueue';
import { useZaapOperations } from '../options/useZaapOperations';
import { OverlayContext, type OverlayController, type SheetState } from './controller';
import { flashElement } from './flash';
import type { UpdateReady } from '../../host/types';
import { useItems, useWholeItemsNow } from './items';
import { TileRegistryContext, type TileRegistry } from './tileRegistry';

const CONFIRMATION_MS = 1800;
const CLOSED_SHEET: SheetState = { section: null, draft: null };

/** Creates the overlay controller and gives it to everything inside the main view. */
export function OverlayProvider({ children }: { children: ReactNode }) {
  const { settings, update } = useStore();
  const catalog = useItems();
  const wholeItemsNow = useWholeItemsNow();
  const show = useNotices();
  const [sheet, setSheet] = useState<SheetState>(CLOSED_SHEET);
  const tiles = useMemo<TileRegistry>(() => new Map(), []);
  // Copies read the document of the moment, even from a callback made before the last change.
  const latest = useRef(settings);
  latest.current = settings;

  const notify = useCallback(
    (text: NoticeText) => show({ uniqueId: 'pnj', body: text, timeoutMs: CONFIRMATION_MS }),
    [show],
  );
  const zaapOperations = useZaapOperations(notify);

  const controller = useMemo<OverlayController>(
    () => ({
      async copy(item, kind, element, position) {
        const text = copyText(item, kind, latest.current, position);
        try {
          await host.copy(text);
        } catch {
          notify((t) => t.copyFailed);
          return;
        }
        const tile = element ?? tiles.get(item.id) ?? null;
        if (tile) flashElement(tile);
        notify((t) => copyNotice(kind, text, t));
      },
      toggleFavorite(id) {
        const name = catalog.byId.get(id)?.name ?? '';
        const wasFavorite = activeFavorites(latest.current, catalog).includes(id);
        update((current) => toggleFavoriteChange(current, catalog, id));
        notify((t) => (wasFavorite ? t.favoriteRemoved({ name }) : t.favoriteAdded({ name })));
      },
      toggleZaap: zaapOperations.toggleZaap,
      chooseZaap: zaapOperations.chooseZaap,
      notify,
      openSettings(section = 'look', draft = null) {
        // The sheet lists and searches every item.
        wholeItemsNow();
        setSheet({ section, draft });
      },
      closeSettings() {
        setSheet(CLOSED_SHEET);
      },
      setDraft(draft) {
        setSheet((current) => (current.section === null ? current : { ...current, draft }));
      },
      editItem(item) {
        wholeItemsNow();
        setSheet({ section: 'positions', draft: draftForItem(item, latest.current) });
      },
      sheet,
      tileOf: (id) => tiles.get(id) ?? null,
    }),
    [catalog, notify, sheet, tiles, update, wholeItemsNow, zaapOperations],
  );

  return (
    <OverlayContext.Provider value={controller}>
      <TileRegistryContext.Provider value={tiles}>
        <UpdateWatch />
        {children}
      </TileRegistryContext.Provider>
    </OverlayContext.Provider>
  );
}

/**
 * Announces a new version once per start of the main view, with its restart or download button;
 * dismissed, it stays away until the next start.
 */
function UpdateWatch() {
  const show = useNotices();
  const [found, setFound] = useState<UpdateReady | null>(null);

  useEffect(() => host.watchUpdate(setFound), []);

  useEffect(() => {
    if (!found) return;
    const { version, installed } = found;
    show({
      uniqueId: 'update',
      body: (t) => (installed ? t.updateInstalled({ version }) : t.updateAvailable({ version })),
      timeoutMs: null,
      action: <UpdateAction installed={installed} />,
    });
  }, [found, show]);

  return null;
}

function UpdateAction({ installed }: { installed: boolean }) {
  const flush = useFlush();
  const { t } = useI18n();
  if (!installed) {
    return (
      <Button className="button-primary notice__action" onPress={() => void host.openDownloadPage().catch(() => undefined)}>
        {t.downloadUpdate}
      </Button>
    );
  }
  return (
    <Button
      className="button-primary notice__action"
      onPress={async () => {
        // The last settings change must be stored before the process is replaced.
        await flush();
        host.restartToUpdate().catch(() => undefined);
      }}
    >
      {t.restartToUpdate}
    </Button>
  );
}
