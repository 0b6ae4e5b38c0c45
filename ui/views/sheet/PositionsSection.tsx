import { createEffect, createMemo, For, on, Show, type JSX } from 'solid-js';
import { deleteCustomPosition } from '../../settings/changes';
import { activeFavorites } from '../../settings/reads';
import { itemForSettingsKey, type ListItem } from '../../travel/items';
import { draftForItem, newFixDraft, newPositionDraft } from '../editors/draft';
import { rowDetail } from '../sheet/rowDetail';
import { correctionKeys } from '../sheet/sheetModel';
import { createDraftActions } from '../editors/draftActions';
import { UndoIcon } from '../editors/editorIcons';
import { RowPortrait } from '../editors/RowPortrait';
import { PencilIcon, PlusIcon } from '../header/headerIcons';
import { CrossIcon, StarIcon } from '../icons';
import { useTips } from '../kit/Tip';
import { ZaapButton } from '../options/ZaapButton';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { createArming } from './arming';

function IconButton(props: { label: string; tip: string; onPress(): void; children: JSX.Element }) {
  const tips = useTips();
  return (
    <button
      ref={(button) => tips.trigger(button, () => props.tip)}
      type="button"
      class="icon-button icon-button--sm row__tool"
      aria-label={props.label}
      onClick={() => props.onPress()}
    >
      {props.children}
    </button>
  );
}

function RowText(props: { item: ListItem }) {
  const { settings } = useStore();
  const catalog = useItems();
  return (
    <div class="row__text">
      <div class="row__name">{props.item.name}</div>
      <div class="row__detail">{rowDetail(props.item, settings(), catalog().base, catalog().lang)}</div>
    </div>
  );
}

export function PositionsSection() {
  const { t } = useI18n();
  const { settings, update } = useStore();
  const catalog = useItems();
  const ui = useUi();
  const { restore } = createDraftActions();
  const favorites = createMemo(() => activeFavorites(settings(), catalog()));
  const customs = createMemo(() => settings().customs.flatMap((custom) => catalog().byId.get(custom.id) ?? []));
  const corrected = createMemo(() =>
    correctionKeys(settings().fixes, settings().zaapFor).flatMap((key) => itemForSettingsKey(catalog(), key) ?? []),
  );
  const edit = (item: ListItem) => ui.openSettings('positions', draftForItem(item, settings()));

  return (
    <div class="pane">
      <section class="pane__group" aria-labelledby="positions-mine">
        <div class="pane__head">
          <h3 class="pane__title" id="positions-mine">{t().myPositions}</h3>
          <IconButton label={t().addPosition} tip={t().addPosition} onPress={() => ui.setDraft(newPositionDraft(settings()))}>
            <PlusIcon />
          </IconButton>
        </div>
        <p class="pane__hint">{t().positionsHint}</p>
        <Show when={customs().length === 0}>
          <p class="empty-note">{t().noPositions}</p>
        </Show>
        <For each={customs()}>
          {(item) => {
            const favorite = () => favorites().includes(item.id);
            const favoriteLabel = () => (favorite() ? t().removeFromFavorites : t().addToFavorites);
            return (
              <div class="row row--position">
                <RowPortrait item={item} />
                <RowText item={item} />
                <ZaapButton class="zaap-toggle zaap-toggle--inline" tabStop item={item} />
                <IconButton label={favoriteLabel()} tip={favoriteLabel()} onPress={() => ui.toggleFavorite(item.id)}>
                  <StarIcon filled={favorite()} />
                </IconButton>
                <IconButton label={t().edit} tip={t().edit} onPress={() => edit(item)}>
                  <PencilIcon />
                </IconButton>
                <ConfirmDeleteButton
                  label={t().deleteName({ name: item.name })}
                  onConfirm={() => {
                    update((doc) => deleteCustomPosition(doc, String(item.id)));
                    ui.notify((t) => t.positionDeleted({ name: item.name }));
                  }}
                />
              </div>
            );
          }}
        </For>
      </section>
      <section class="pane__group" aria-labelledby="positions-fixes">
        <div class="pane__head">
          <h3 class="pane__title" id="positions-fixes">{t().npcFixes}</h3>
          <IconButton label={t().fixAnNpc} tip={t().fixAnNpc} onPress={() => ui.setDraft(newFixDraft())}>
            <PlusIcon />
          </IconButton>
        </div>
        <p class="pane__hint">{t().fixesHint}</p>
        <For each={corrected()}>
          {(item) => (
            <div class="row">
              <RowPortrait item={item} />
              <RowText item={item} />
              <IconButton label={t().editFix} tip={t().edit} onPress={() => edit(item)}>
                <PencilIcon />
              </IconButton>
              <IconButton label={t().restoreData} tip={t().restoreData} onPress={() => typeof item.id === 'number' && restore(item.id)}>
                <UndoIcon />
              </IconButton>
            </div>
          )}
        </For>
      </section>
    </div>
  );
}

/** A cross that arms on the first press and runs on a second press within 2.5 seconds. */
function ConfirmDeleteButton(props: { label: string; onConfirm(): void }) {
  const { t } = useI18n();
  const tips = useTips();
  const { armed, press } = createArming(() => props.onConfirm());
  let cross!: HTMLButtonElement;

  // Armed under the pointer or the focus, the cross tells at once what its next press does; disarmed, it has nothing to tell.
  createEffect(
    on(
      armed,
      (isArmed) => {
        if (!isArmed) tips.leave(cross);
        else if (cross.matches(':hover') || cross === document.activeElement) tips.showNow(cross);
      },
      { defer: true },
    ),
  );

  return (
    <button
      ref={(button) => {
        cross = button;
        tips.trigger(button, () => (armed() ? t().clickAgainToConfirm : ''));
      }}
      type="button"
      class={`icon-button icon-button--sm row__tool${armed() ? ' is-armed' : ''}`}
      aria-label={armed() ? t().confirm({ label: props.label }) : props.label}
      onClick={press}
    >
      <CrossIcon />
    </button>
  );
}
