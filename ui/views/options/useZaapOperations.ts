import { useCallback, useMemo } from 'react';
import { chooseZaap as chooseZaapChange, toggleZaap as toggleZaapChange } from '../../settings/changes';
import { useI18n } from '../../settings/i18n';
import { usesZaap } from '../../settings/reads';
import { useStore } from '../../settings/store';
import type { ListItem } from '../../travel/items';
import { zaapChosenNotice } from '../../travel/menuTexts';
import { useItems } from '../overlay/items';
import type { ZaapCoords } from '../overlay/model';

export interface ZaapOperations {
  toggleZaap(item: ListItem): void;
  chooseZaap(item: ListItem, zaap: ZaapCoords | null): void;
}

/** The controller's zaap operations: each applies its settings change and tells the user what it did. */
export function useZaapOperations(notify: (text: string) => void): ZaapOperations {
  const { update } = useStore();
  const catalog = useItems();
  const { t } = useI18n();

  const toggleZaap = useCallback(
    (item: ListItem) => {
      // Read from the document the change applies to, so quick repeated presses each report their own result.
      let wasOn = false;
      update((current) => {
        wasOn = usesZaap(current, item);
        return toggleZaapChange(current, item);
      });
      notify(wasOn ? t.zaapDropped({ name: item.name }) : t.zaapTaken({ name: item.name }));
    },
    [notify, t, update],
  );

  const chooseZaap = useCallback(
    (item: ListItem, zaap: ZaapCoords | null) => {
      update((current) => chooseZaapChange(current, item, zaap));
      notify(zaapChosenNotice(catalog.base, item, zaap, catalog.lang, t));
    },
    [catalog, notify, t, update],
  );

  // The same object while its operations are, so the controller made from it keeps its identity too.
  return useMemo(() => ({ toggleZaap, chooseZaap }), [toggleZaap, chooseZaap]);
}
