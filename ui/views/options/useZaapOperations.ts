import { useCallback, useMemo } from 'react';
import { chooseZaap as chooseZaapChange, toggleZaap as toggleZaapChange } from '../../settings/changes';
import { usesZaap } from '../../settings/reads';
import { useStore } from '../../settings/store';
import type { ListItem } from '../../travel/items';
import { zaapChosenNotice } from '../../travel/menuTexts';
import type { NoticeText } from '../kit/noticeQueue';
import { useItems } from '../overlay/items';
import type { ZaapCoords } from '../overlay/model';

export interface ZaapOperations {
  toggleZaap(item: ListItem): void;
  chooseZaap(item: ListItem, zaap: ZaapCoords | null): void;
}

/** The controller's zaap operations: each applies its settings change and tells the user what it did. */
export function useZaapOperations(notify: (text: NoticeText) => void): ZaapOperations {
  const { update } = useStore();
  const catalog = useItems();

  const toggleZaap = useCallback(
    (item: ListItem) => {
      // Read from the document the change applies to, so quick repeated presses each report their own result.
      let wasOn = false;
      update((current) => {
        wasOn = usesZaap(current, item);
        return toggleZaapChange(current, item);
      });
      const dropped = wasOn;
      notify((t) => (dropped ? t.zaapDropped({ name: item.name }) : t.zaapTaken({ name: item.name })));
    },
    [notify, update],
  );

  const chooseZaap = useCallback(
    (item: ListItem, zaap: ZaapCoords | null) => {
      update((current) => chooseZaapChange(current, item, zaap));
      notify((t) => zaapChosenNotice(catalog.base, item, zaap, catalog.lang, t));
    },
    [catalog, notify, update],
  );

  // The same object while its operations are, so the controller made from it keeps its identity too.
  return useMemo(() => ({ toggleZaap, chooseZaap }), [toggleZaap, chooseZaap]);
}
