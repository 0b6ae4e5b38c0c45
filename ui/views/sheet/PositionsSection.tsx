import type { ReactNode } from 'react';
import { Button } from 'react-aria-components';
import { deleteCustomPosition } from '../../settings/changes';
import { useI18n } from '../../settings/i18n';
import { activeFavorites } from '../../settings/reads';
import { useStore } from '../../settings/store';
import { itemForSettingsKey, type ListItem } from '../../travel/items';
import { newFixDraft, newPositionDraft } from '../editors/draft';
import { useDraftActions } from '../editors/useDraftActions';
import { PencilIcon, PlusIcon, StarIcon } from '../icons';
import { Tip } from '../kit/Tip';
import { useUi } from '../overlay/controller';
import { ZaapButton } from '../options/ZaapButton';
import { useItems } from '../overlay/items';
import { Portrait } from '../portrait/Portrait';
import { ConfirmDeleteButton } from './ConfirmDeleteButton';
import { rowDetail } from './rowDetail';
import { correctionKeys } from './sheetModel';
import { UndoIcon } from './sheetIcons';

function IconButton({ label, tip, onPress, children }: { label: string; tip: string; onPress: () => void; children: ReactNode }) {
  return (
    <Tip label={tip}>
      <Button className="icon-button icon-button--sm row__tool" aria-label={label} onPress={onPress}>
        {children}
      </Button>
    </Tip>
  );
}

function RowText({ item }: { item: ListItem }) {
  const { settings } = useStore();
  const catalog = useItems();
  return (
    <div className="row__text">
      <div className="row__name">{item.name}</div>
      <div className="row__detail">{rowDetail(item, settings, catalog.base, catalog.lang)}</div>
    </div>
  );
}

export function PositionsSection() {
  const { t } = useI18n();
  const { settings, update } = useStore();
  const catalog = useItems();
  const ui = useUi();
  const { restore } = useDraftActions();
  const favorites = activeFavorites(settings, catalog);
  const customs = settings.customs.flatMap((custom) => catalog.byId.get(custom.id) ?? []);
  const corrected = correctionKeys(settings.fixes, settings.zaapFor).flatMap((key) => itemForSettingsKey(catalog, key) ?? []);

  return (
    <div className="pane">
      <section className="pane__group" aria-labelledby="positions-mine">
        <div className="pane__head">
          <h3 className="pane__title" id="positions-mine">{t.myPositions}</h3>
          <IconButton label={t.addPosition} tip={t.addPosition} onPress={() => ui.setDraft(newPositionDraft(settings))}>
            <PlusIcon />
          </IconButton>
        </div>
        <p className="pane__hint">{t.positionsHint}</p>
        {customs.length === 0 && <p className="empty-note">{t.noPositions}</p>}
        {customs.map((item) => {
          const favorite = favorites.includes(item.id);
          const favoriteLabel = favorite ? t.removeFromFavorites : t.addToFavorites;
          return (
            <div key={String(item.id)} className="row row--position">
              <Portrait item={item} className="row__portrait" />
              <RowText item={item} />
              <ZaapButton item={item} className="zaap-toggle zaap-toggle--inline" />
              <IconButton label={favoriteLabel} tip={favoriteLabel} onPress={() => ui.toggleFavorite(item.id)}>
                <StarIcon filled={favorite} />
              </IconButton>
              <IconButton label={t.edit} tip={t.edit} onPress={() => ui.editItem(item)}>
                <PencilIcon />
              </IconButton>
              <ConfirmDeleteButton
                label={t.deleteName({ name: item.name })}
                onConfirm={() => {
                  update((doc) => deleteCustomPosition(doc, String(item.id)));
                  ui.notify((t) => t.positionDeleted({ name: item.name }));
                }}
              />
            </div>
          );
        })}
      </section>
      <section className="pane__group" aria-labelledby="positions-fixes">
        <div className="pane__head">
          <h3 className="pane__title" id="positions-fixes">{t.npcFixes}</h3>
          <IconButton label={t.fixAnNpc} tip={t.fixAnNpc} onPress={() => ui.setDraft(newFixDraft())}>
            <PlusIcon />
          </IconButton>
        </div>
        <p className="pane__hint">{t.fixesHint}</p>
        {corrected.map((item) => (
          <div key={String(item.id)} className="row">
            <Portrait item={item} className="row__portrait" />
            <RowText item={item} />
            <IconButton label={t.editFix} tip={t.edit} onPress={() => ui.editItem(item)}>
              <PencilIcon />
            </IconButton>
            <IconButton label={t.restoreData} tip={t.restoreData} onPress={() => typeof item.id === 'number' && restore(item.id)}>
              <UndoIcon />
            </IconButton>
          </div>
        ))}
      </section>
    </div>
  );
}
