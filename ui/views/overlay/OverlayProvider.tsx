import { createEffect, createSignal, onCleanup, type JSX } from 'solid-js';
import { host } from '../../host';
import type { UpdateReady } from '../../host/types';
import { toggleFavorite as toggleFavoriteChange, toggleZaap as toggleZaapChange } from '../../settings/changes';
import { activeFavorites, usesZaap } from '../../settings/reads';
import { copyText } from '../../travel/commands';
import type { ListItem } from '../../travel/items';
import { copyNotice } from '../../travel/menuTexts';
import type { SheetState } from '../overlay/sheetState';
import { flashElement } from '../overlay/flash';
import { useNotices, type NoticeText } from '../kit/Notices';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { OverlayContext, type OverlayController } from './controller';
import { useItems, useWholeItemsNow } from './items';

const CONFIRMATION_MS = 1800;
const CLOSED_SHEET: SheetState = { section: null, draft: null };

/** Creates the overlay controller and gives it to everything inside the main view. */
export function OverlayProvider(props: { children: JSX.Element }) {
  const { settings, update } = useStore();
  const catalog = useItems();
  const wholeItemsNow = useWholeItemsNow();
  const notices = useNotices();
  const [sheet, setSheet] = createSignal<SheetState>(CLOSED_SHEET);
  const tiles = new Map<ListItem['id'], HTMLElement>();

  const notify = (text: NoticeText) => notices.show({ uniqueId: 'pnj', body: text, timeoutMs: CONFIRMATION_MS });

  const controller: OverlayController = {
    async copy(item, kind, element, position) {
      // The document of the moment, even from a handler made before the last change.
      const text = copyText(item, kind, settings(), position);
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
      const items = catalog();
      const name = items.byId.get(id)?.name ?? '';
      const wasFavorite = activeFavorites(settings(), items).includes(id);
      update((current) => toggleFavoriteChange(current, items, id));
      notify((t) => (wasFavorite ? t.favoriteRemoved({ name }) : t.favoriteAdded({ name })));
    },
    toggleZaap(item) {
      // Read from the document the change applies to, so quick repeated presses each report their own result.
      const dropped = usesZaap(settings(), item);
      update((current) => toggleZaapChange(current, item));
      notify((t) => (dropped ? t.zaapDropped({ name: item.name }) : t.zaapTaken({ name: item.name })));
    },
    notify,
    sheet,
    openSettings(section = 'look', draft = null) {
      // The sheet lists and searches every item.
      wholeItemsNow();
      setSheet({ section, draft });
    },
    closeSettings: () => setSheet(CLOSED_SHEET),
    setDraft: (draft) => setSheet((current) => (current.section === null ? current : { ...current, draft })),
    tiles,
  };

  return (
    <OverlayContext.Provider value={controller}>
      <UpdateWatch />
      {props.children}
    </OverlayContext.Provider>
  );
}

/**
 * Announces a new version once per start of the main view, with its restart or download button;
 * dismissed, it stays away until the next start.
 */
function UpdateWatch() {
  const notices = useNotices();
  const [found, setFound] = createSignal<UpdateReady | null>(null);
  onCleanup(host.watchUpdate(setFound));
  createEffect(() => {
    const update = found();
    if (!update) return;
    const { version, installed } = update;
    notices.show({
      uniqueId: 'update',
      body: (t) => (installed ? t.updateInstalled({ version }) : t.updateAvailable({ version })),
      timeoutMs: null,
      action: () => <UpdateAction installed={installed} />,
    });
  });
  return null;
}

function UpdateAction(props: { installed: boolean }) {
  const { flush } = useStore();
  const { t } = useI18n();
  const press = async () => {
    if (!props.installed) {
      void host.openDownloadPage().catch(() => undefined);
      return;
    }
    // The last settings change must be stored before the process is replaced.
    await flush();
    host.restartToUpdate().catch(() => undefined);
  };
  return (
    <button type="button" class="button-primary notice__action" onClick={() => void press()}>
      {props.installed ? t().restartToUpdate : t().downloadUpdate}
    </button>
  );
}
