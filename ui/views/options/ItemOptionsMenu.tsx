import { createMemo, createUniqueId, For, Show, type JSX } from 'solid-js';
import type { Point } from '../../gamedata/text';
import { chooseZaap } from '../../settings/changes';
import { activeFavorites } from '../../settings/reads';
import type { ListItem } from '../../travel/items';
import { zaapChosenNotice, type RouteHint } from '../../travel/menuTexts';
import { draftForItem } from '../editors/draft';
import type { WindowPoint } from '../kit/menuPlacement';
import { itemMenuModel, type CopyEntry, type ZaapChoiceEntry } from '../options/menuModel';
import '../options/options.css';
import { CrossIcon, StarIcon } from '../icons';
import { MenuItem, MenuRoot, MenuSection, MenuSeparator, SubmenuItem } from '../kit/Menu';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { CheckIcon, PencilIcon } from './menuIcons';

/** Where and how the options menu opens: at a point of the window, focused on the menu (a right click) or its first entry (the keyboard). */
export interface OptionsRequest {
  item: ListItem;
  /** Already moved to fit the window's width. */
  at: WindowPoint;
  focus: 'menu' | 'first';
}

interface ItemOptionsMenuProps {
  request: OptionsRequest;
  /** The themed element the menus are drawn in. */
  container: HTMLElement;
  onClose(): void;
}

const FRAME = 'menu-popover';
const LIST = 'menu menu--sm';

/** The item's options: made when opened, gone when closed. */
export function ItemOptionsMenu(props: ItemOptionsMenuProps) {
  const { settings, update } = useStore();
  const catalog = useItems();
  const { t } = useI18n();
  const ui = useUi();
  const labelId = createUniqueId();
  const item = props.request.item;
  const model = createMemo(() => {
    const isFavorite = activeFavorites(settings(), catalog()).includes(item.id);
    return itemMenuModel(item, { settings: settings(), base: catalog().base, lang: catalog().lang, t: t(), isFavorite });
  });
  const group = () => model().zaapGroup;
  const copy = (entry: CopyEntry) => void ui.copy(item, entry.kind, ui.tiles.get(item.id), entry.place);
  const choose = (zaap: Point | null) => {
    update((current) => chooseZaap(current, item, zaap));
    ui.notify((texts) => zaapChosenNotice(catalog().base, item, zaap, catalog().lang, texts));
  };
  const copyEntry = (entry: CopyEntry) => (
    <MenuItem class="menu-item" disabled={!entry.enabled} onAction={() => copy(entry)}>
      <Entry label={entry.label} hint={entry.hint} route={entry.route} />
    </MenuItem>
  );

  return (
    <MenuRoot
      at={props.request.at}
      focus={props.request.focus}
      container={props.container}
      labelledBy={labelId}
      openedFrom={ui.tiles.get(item.id)?.id}
      frameClass={FRAME}
      listClass={LIST}
      onClose={props.onClose}
      header={
        <span id={labelId} hidden>
          {t().itemOptions({ name: item.name })}
        </span>
      }
    >
      <MenuItem
        class={model().favorite.isFavorite ? 'menu-item menu-item--danger' : 'menu-item'}
        onAction={() => ui.toggleFavorite(item.id)}
      >
        <Entry label={model().favorite.label} icon={model().favorite.isFavorite ? <CrossIcon /> : <StarIcon filled={false} />} />
      </MenuItem>
      <MenuSeparator class="menu-separator" />
      <For each={model().copies}>{copyEntry}</For>
      <For each={model().otherPositions}>{copyEntry}</For>
      <Show when={group()}>
        {(shown) => (
          <>
            <MenuSeparator class="menu-separator" />
            <MenuSection class="menu-section">
              <MenuItem
                class="menu-item"
                disabled={!shown().goThrough.enabled}
                check={{ kind: 'checkbox', checked: shown().goThrough.checked }}
                onAction={() => ui.toggleZaap(item)}
              >
                <Entry label={shown().goThrough.label} hint={shown().goThrough.hint} icon={shown().goThrough.checked ? <CheckIcon /> : null} />
              </MenuItem>
            </MenuSection>
            <SubmenuItem
              class="menu-item"
              frameClass={FRAME}
              listClass={LIST}
              label={<Entry label={shown().change.label} hint={shown().change.hint} />}
            >
              <ZaapChoices advised={shown().change.advised} zaaps={shown().change.zaaps} onChoose={choose} />
            </SubmenuItem>
          </>
        )}
      </Show>
      <Show when={model().edit}>
        {(edit) => (
          <>
            <MenuSeparator class="menu-separator" />
            <MenuItem class="menu-item" onAction={() => ui.openSettings('positions', draftForItem(item, settings()))}>
              <Entry label={edit().label} icon={<PencilIcon />} />
            </MenuItem>
          </>
        )}
      </Show>
    </MenuRoot>
  );
}

interface EntryProps {
  label: string;
  hint?: string;
  /** The hint as a route: cut in its lead, so the travel target that tells routes apart stays whole. */
  route?: RouteHint | null;
  icon?: JSX.Element;
}

// The entry is named by its whole visible text, hint included, so what is read matches what is shown.
function Entry(props: EntryProps) {
  return (
    <>
      <span class="menu-item__icon" aria-hidden="true">
        {props.icon}
      </span>
      <span class="menu-item__label">{props.label}</span>
      <Show
        when={props.route}
        fallback={
          <Show when={props.hint}>
            <span class="menu-hint">{props.hint}</span>
          </Show>
        }
      >
        {(route) => (
          <span class="menu-hint menu-hint--route">
            <span class="menu-hint__lead">{route().lead}</span>
            <span class="menu-hint__target">{route().target}</span>
          </span>
        )}
      </Show>
    </>
  );
}

interface ZaapChoicesProps {
  advised: ZaapChoiceEntry | null;
  zaaps: ZaapChoiceEntry[];
  onChoose(zaap: Point | null): void;
}

// Checks are shown from the settings; a choice always runs, even on the entry already checked.
function ZaapChoices(props: ZaapChoicesProps) {
  const choice = (entry: ZaapChoiceEntry) => (
    <MenuItem class="menu-item" check={{ kind: 'radio', checked: entry.checked }} onAction={() => props.onChoose(entry.zaap)}>
      <Entry label={entry.label} hint={entry.hint} icon={entry.checked ? <CheckIcon /> : null} />
    </MenuItem>
  );
  return (
    <>
      <Show when={props.advised}>
        {(advised) => (
          <>
            {choice(advised())}
            <MenuSeparator class="menu-separator" />
          </>
        )}
      </Show>
      <For each={props.zaaps}>{choice}</For>
    </>
  );
}
