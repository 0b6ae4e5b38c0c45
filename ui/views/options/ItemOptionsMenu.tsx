import { useContext, useId, useLayoutEffect, type ReactNode, type RefObject } from 'react';
import {
  Menu,
  MenuItem,
  MenuSection,
  MenuTrigger,
  OverlayTriggerStateContext,
  Popover,
  PopoverContext,
  RootMenuTriggerStateContext,
  Separator,
  SubmenuTrigger,
  useSlottedContext,
} from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { activeFavorites } from '../../settings/reads';
import { useStore } from '../../settings/store';
import type { ListItem } from '../../travel/items';
import type { RouteHint } from '../../travel/menuTexts';
import { CheckIcon, CrossIcon, PencilIcon, StarIcon } from '../icons';
import { MENU_EDGE, MENU_WIDTH, menuAnchor, submenuSide, type SubmenuSide, type WindowPoint } from '../kit/menuPlacement';
import { useUi } from '../overlay/controller';
import { useItems } from '../overlay/items';
import { itemMenuModel, type CopyEntry, type ZaapChoiceEntry } from './menuModel';
import './options.css';

/**
 * Opens the options menu at a point of the window: focused on the menu itself (a right click) or on
 * its first entry (the keyboard).
 */
export type OpenOptions = (point: WindowPoint, focus: 'menu' | 'first') => void;

interface ItemOptionsMenuProps {
  item: ListItem;
  /** Filled with the way to open the menu while it is mounted. */
  opener: RefObject<OpenOptions | null>;
  /** The tile: a pressable element of the component kit, the menu's trigger. */
  children: ReactNode;
}

/** The item's options, opened by the tile at the pointer (right click) or at the tile (keyboard). */
export function ItemOptionsMenu({ item, opener, children }: ItemOptionsMenuProps) {
  return (
    <MenuTrigger trigger="contextMenu">
      <MenuOpener opener={opener} />
      {children}
      <Popover className="menu-popover" placement="end top" offset={0} containerPadding={MENU_EDGE} style={{ width: MENU_WIDTH }}>
        <ItemOptions item={item} />
      </Popover>
    </MenuTrigger>
  );
}

// Opens through the kit's own menu state, at the point given, so the kit still places and focuses the menu.
function MenuOpener({ opener }: { opener: RefObject<OpenOptions | null> }) {
  const state = useContext(RootMenuTriggerStateContext);
  useLayoutEffect(() => {
    opener.current = state
      ? (point, focus) => {
          state.setPoint(menuAnchor(point, window.innerWidth));
          state.open(focus === 'first' ? 'first' : null);
        }
      : null;
  });
  return null;
}

interface EntryProps {
  label: string;
  hint?: string;
  /** The hint as a route: cut in its lead, so the travel target that tells routes apart stays whole. */
  route?: RouteHint | null;
  icon?: ReactNode;
}

// The entry is named by its whole visible text, hint included, so what is read matches what is shown.
function Entry({ label, hint, route, icon }: EntryProps) {
  return (
    <>
      <span className="menu-item__icon" aria-hidden="true">
        {icon}
      </span>
      <span className="menu-item__label">{label}</span>
      {route ? (
        <span className="menu-hint menu-hint--route">
          <span className="menu-hint__lead">{route.lead}</span>
          <span className="menu-hint__target">{route.target}</span>
        </span>
      ) : hint ? (
        <span className="menu-hint">{hint}</span>
      ) : null}
    </>
  );
}

const RIGHT_OF_ENTRY: SubmenuSide = { placement: 'end top', offset: 0 };

/**
 * A submenu's frame, beside its menu on the side with room for it; the kit alone would flip it to a
 * side without room and push it out of a narrow window.
 */
function SubmenuPopover({ children }: { children: ReactNode }) {
  const isOpen = useContext(OverlayTriggerStateContext)?.isOpen ?? false;
  const entry = useSlottedContext(PopoverContext)?.triggerRef?.current;
  // Read while open only: the menu is laid out by then, and a closed submenu costs no layout.
  const side =
    isOpen && entry
      ? submenuSide((entry.closest('.menu-popover') ?? entry).getBoundingClientRect(), entry.getBoundingClientRect(), window.innerWidth)
      : RIGHT_OF_ENTRY;
  return (
    <Popover
      className="menu-popover"
      placement={side.placement}
      offset={side.offset}
      shouldFlip={false}
      containerPadding={MENU_EDGE}
      style={{ width: MENU_WIDTH }}
    >
      {children}
    </Popover>
  );
}

// Mounted only while the menu is open, so the model is computed on demand.
function ItemOptions({ item }: { item: ListItem }) {
  const { settings } = useStore();
  const catalog = useItems();
  const { t } = useI18n();
  const ui = useUi();
  const labelId = useId();
  const isFavorite = activeFavorites(settings, catalog).includes(item.id);
  const model = itemMenuModel(item, { settings, base: catalog.base, lang: catalog.lang, t, isFavorite });
  const copy = (entry: CopyEntry) => void ui.copy(item, entry.kind, ui.tileOf(item.id), entry.place);
  const copyEntry = (entry: CopyEntry) => (
    <MenuItem key={entry.key} id={entry.key} className="menu-item" textValue={entry.label} isDisabled={!entry.enabled} onAction={() => copy(entry)}>
      <Entry label={entry.label} hint={entry.hint} route={entry.route} />
    </MenuItem>
  );
  const group = model.zaapGroup;

  return (
    <>
      <span id={labelId} hidden>
        {t.itemOptions({ name: item.name })}
      </span>
      <Menu className="menu menu--sm" aria-labelledby={labelId}>
        <MenuItem
          id="favorite"
          className={`menu-item${model.favorite.isFavorite ? ' menu-item--danger' : ''}`}
          textValue={model.favorite.label}
          onAction={() => ui.toggleFavorite(item.id)}
        >
          <Entry label={model.favorite.label} icon={model.favorite.isFavorite ? <CrossIcon /> : <StarIcon filled={false} />} />
        </MenuItem>
        <Separator className="menu-separator" />
        {model.copies.map(copyEntry)}
        {model.otherPositions.map(copyEntry)}
        {group && <Separator className="menu-separator" />}
        {group && (
          <MenuSection
            className="menu-section"
            selectionMode="multiple"
            selectedKeys={group.goThrough.checked ? ['goThrough'] : []}
            shouldCloseOnSelect
          >
            <MenuItem
              id="goThrough"
              className="menu-item"
              textValue={group.goThrough.label}
              isDisabled={!group.goThrough.enabled}
              onAction={() => ui.toggleZaap(item)}
            >
              <Entry label={group.goThrough.label} hint={group.goThrough.hint} icon={group.goThrough.checked ? <CheckIcon /> : null} />
            </MenuItem>
          </MenuSection>
        )}
        {group && (
          <SubmenuTrigger>
            <MenuItem id="changeZaap" className="menu-item" textValue={group.change.label}>
              <Entry label={group.change.label} hint={group.change.hint} />
            </MenuItem>
            <SubmenuPopover>
              <ZaapChoices advised={group.change.advised} zaaps={group.change.zaaps} onChoose={(zaap) => ui.chooseZaap(item, zaap)} />
            </SubmenuPopover>
          </SubmenuTrigger>
        )}
        {model.edit && <Separator className="menu-separator" />}
        {model.edit && (
          <MenuItem id="edit" className="menu-item" textValue={model.edit.label} onAction={() => ui.editItem(item)}>
            <Entry label={model.edit.label} icon={<PencilIcon />} />
          </MenuItem>
        )}
      </Menu>
    </>
  );
}

interface ZaapChoicesProps {
  advised: ZaapChoiceEntry | null;
  zaaps: ZaapChoiceEntry[];
  onChoose: (zaap: ZaapChoiceEntry['zaap']) => void;
}

function ZaapChoices({ advised, zaaps, onChoose }: ZaapChoicesProps) {
  const entries = advised ? [advised, ...zaaps] : zaaps;
  const checked = entries.filter((entry) => entry.checked).map((entry) => entry.key);
  const choice = (entry: ZaapChoiceEntry) => (
    <MenuItem key={entry.key} id={entry.key} className="menu-item" textValue={entry.label} onAction={() => onChoose(entry.zaap)}>
      <Entry label={entry.label} hint={entry.hint} icon={entry.checked ? <CheckIcon /> : null} />
    </MenuItem>
  );
  return (
    // Checks are shown from the settings; a choice always runs, even on the entry already checked.
    <Menu className="menu menu--sm" selectionMode="single" selectedKeys={checked}>
      {advised && choice(advised)}
      {advised && <Separator className="menu-separator" />}
      {zaaps.map(choice)}
    </Menu>
  );
}
