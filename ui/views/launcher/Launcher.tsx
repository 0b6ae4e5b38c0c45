import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Button } from 'react-aria-components';
import { host } from '../../host';
import { moveFavorite } from '../../settings/changes';
import { useI18n } from '../../settings/i18n';
import { activeFavorites } from '../../settings/reads';
import { useStore } from '../../settings/store';
import { trimBlanks } from '../../settings/text';
import { copyText } from '../../travel/commands';
import type { ListItem } from '../../travel/items';
import { RESULTS_LIMIT, searchItems } from '../../travel/search';
import { HeaderBar } from '../header/HeaderBar';
import { SwitcherFocusHome } from '../header/ProfileSwitcher';
import { CrossIcon, GripIcon } from '../icons';
import { AnchoredTip, Tip, useHoverTip } from '../kit/Tip';
import { useUi } from '../overlay/controller';
import { useItems, useWholeItemsNow } from '../overlay/items';
import { useTileRegistry } from '../overlay/tileRegistry';
import { endDrag, movePointer, pressTile, previewOrder, type DragGesture } from './drag';
import { keepTabInPage } from './focusCycle';
import { isFindShortcut, searchKeyAction } from './keys';
import { tileTells } from './placeDetail';
import { NARROW_TILE, tileLayout, useProgressiveResults, visibleTileCount } from './progressive';
import { swallowReleaseClick } from './releaseClick';
import { spatialMove, tileAt, type TileRect } from './spatial';
import { Tile, type OptionsOpeners, type TileEvents } from './Tile';
import { tileOptionId } from './tileIds';

const TILES_ID = 'launcher-tiles';
/** Where the focus stays when the window is shown again: text fields and open layers. */
const FOCUS_KEEPERS = 'input, textarea, [role="dialog"], [role="menu"]';

/** The main view: the search field in the header bar and the grid of tiles below it. */
export function Launcher() {
  const { t, lang } = useI18n();
  const { settings, update } = useStore();
  const catalog = useItems();
  const wholeItemsNow = useWholeItemsNow();
  const ui = useUi();
  const field = useRef<HTMLInputElement>(null);
  // The tile elements shown now, by item id (the tiles keep it); an index reaches its tile through the shown list.
  const tileElements = useTileRegistry();
  const optionPrefix = useId();
  const hintId = useId();
  const optionsOpeners = useMemo<OptionsOpeners>(() => new Map(), []);

  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const [selectionShown, setSelectionShown] = useState(false);
  const [drag, setDrag] = useState<DragGesture | null>(null);
  const scrollOnChange = useRef(true);

  const favorites = useMemo(
    () => activeFavorites(settings, catalog).map((id) => catalog.byId.get(id) as ListItem),
    [settings, catalog],
  );
  const searching = trimBlanks(query) !== '';
  // A search before the start has indexed every NPC makes it finish first (see the field's onChange).
  const results = useMemo(
    () => (searching && catalog.base.complete ? searchItems(catalog.items, query, lang).slice(0, RESULTS_LIMIT) : []),
    [catalog.base.complete, catalog.items, query, lang, searching],
  );
  // Only the tiles the grid shows are drawn in the frame that answers a keystroke; the rest follow.
  const grid = useRef<HTMLDivElement>(null);
  // Read by the next query's draw only, so measuring never draws again by itself.
  const firstTiles = useRef(RESULTS_LIMIT);
  useEffect(() => {
    const element = grid.current;
    // Observed sizes arrive after layout, the first one as soon as the grid is laid out.
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => {
      firstTiles.current = visibleTileCount(element.clientWidth, element.clientHeight);
      // One size for every tile, given to the stylesheet by the grid: tiles are not size containers
      // of their own, which would cost each of them a layout of its own on every draw. Observations
      // come before the frame is painted, so no frame shows an older size.
      const { side } = tileLayout(entry.contentRect.width);
      element.style.setProperty('--tile-side', `${side}px`);
      element.toggleAttribute('data-narrow-tiles', side < NARROW_TILE);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const drawnResults = useProgressiveResults(results, firstTiles.current);
  const shown = searching ? drawnResults : previewOrder(favorites, drag);
  const selectedItem = shown[selected];
  // Over the whole list, not the part drawn first, so a tile's detail does not change as the rest come.
  const tells = useMemo(() => tileTells(searching ? results : favorites, lang, t), [searching, results, favorites, lang, t]);
  /** Digits copy favourites only while the query is exactly empty; the first nine tiles show theirs then. */
  const digitsShown = query === '';
  // The list as last drawn, for handlers made before it (tiles keep theirs from one draw to the next).
  const shownNow = useRef(shown);
  useLayoutEffect(() => {
    shownNow.current = shown;
  }, [shown]);

  const tileAtIndex = useCallback(
    (index: number) => {
      const item = shownNow.current[index];
      return item ? tileElements.get(item.id) : undefined;
    },
    [tileElements],
  );

  const tileRects = useCallback(
    (): (TileRect | null)[] =>
      shownNow.current.map((item) => tileElements.get(item.id)?.getBoundingClientRect() ?? null),
    [tileElements],
  );

  const select = useCallback((index: number, scroll: boolean) => {
    scrollOnChange.current = scroll;
    setSelected(index);
  }, []);

  useLayoutEffect(() => {
    const scroll = scrollOnChange.current;
    scrollOnChange.current = true;
    if (scroll) tileAtIndex(selected)?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }, [selected, tileAtIndex]);

  const focusField = useCallback(() => {
    field.current?.focus({ preventScroll: true });
  }, []);

  // Focus on start, and each time the sheet closes.
  const sheetOpen = ui.sheet.section !== null;
  useEffect(() => {
    if (!sheetOpen) focusField();
  }, [sheetOpen, focusField]);

  // The window shown again (the shortcut, a second launch): what is typed next is a search, unless
  // a layer or a field of its own holds the focus.
  useEffect(() => {
    if (sheetOpen) return;
    const onWindowFocus = () => {
      if (!document.activeElement?.closest(FOCUS_KEEPERS)) focusField();
    };
    window.addEventListener('focus', onWindowFocus);
    return () => window.removeEventListener('focus', onWindowFocus);
  }, [sheetOpen, focusField]);

  // In the overlay's own window there is nothing around the page to pass the focus on to.
  useEffect(() => (host.native ? keepTabInPage(window) : undefined), []);

  // A ring on the field when the keyboard brought the focus there (Tab), none for a click or for
  // the focus it is given.
  const [fieldRing, setFieldRing] = useState(false);
  const lastTab = useRef(false);
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      lastTab.current = event.key === 'Tab';
    };
    const onPress = () => {
      lastTab.current = false;
      setFieldRing(false);
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('pointerdown', onPress, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('pointerdown', onPress, true);
    };
  }, []);

  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (!isFindShortcut(event)) return;
      event.preventDefault();
      ui.closeSettings();
      field.current?.focus();
      field.current?.select();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [ui]);

  const clear = () => {
    setQuery('');
    select(0, true);
    setSelectionShown(false);
  };

  const onFieldKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const action = searchKeyAction(event, { query, selected, shownCount: shown.length, favoriteCount: favorites.length });
    if (!action) return;
    switch (action.type) {
      case 'move':
        event.preventDefault();
        select(spatialMove(tileRects(), selected, action.key), true);
        setSelectionShown(true);
        return;
      case 'copy':
        event.preventDefault();
        void ui.copy(shown[action.index], action.kind, tileAtIndex(action.index));
        return;
      case 'clear':
        event.preventDefault();
        clear();
        return;
      case 'digit':
        event.preventDefault();
        select(action.index, true);
        if (action.copy) void ui.copy(favorites[action.index], 'go', tileAtIndex(action.index));
        return;
      case 'options':
        event.preventDefault();
        setSelectionShown(true);
        optionsOpeners.get(shown[action.index].id)?.();
    }
  };

  // Drag reordering of favourites: document-level listeners for the gesture's life.
  const gesture = useRef<DragGesture | null>(null);
  // After a drag, until the pointer leaves a tile: the tile under the dropped pointer opens no tooltip.
  const tipsHeld = useRef(false);
  const startGesture = (index: number, x: number, y: number) => {
    if (searching || favorites.length < 2) return;
    gesture.current = pressTile(index, x, y);
    setDrag(null);
    const onMove = (event: PointerEvent) => {
      if (!gesture.current) return;
      const over = tileAt(tileRects(), event.clientX, event.clientY);
      const next = movePointer(gesture.current, event.clientX, event.clientY, over);
      // The grid holds the pointer from the drag's start to its release: the tiles passed over
      // neither take the hover nor open their tooltips, and the release and its click belong to the
      // grid, not to the tile pressed, which the kit would otherwise click once more after the drop.
      if (next.moving && !gesture.current.moving) grid.current?.setPointerCapture(event.pointerId);
      if (next !== gesture.current) {
        gesture.current = next;
        setDrag(next);
      }
    };
    const finish = (end: 'release' | 'escape' | 'cancel') => {
      const ended = gesture.current;
      gesture.current = null;
      stop();
      if (!ended) return;
      const result = endDrag(ended, end === 'release');
      if (!result.swallowClick) return;
      tipsHeld.current = true;
      // A cancelled pointer sends no click; after Escape the button is still down.
      if (end !== 'cancel') swallowReleaseClick(window, end === 'release');
      setDrag(null);
      if (result.move) {
        const dragged = favorites[result.move.from];
        const target = favorites[result.move.to];
        update((current) => moveFavorite(current, catalog, dragged.id, target.id));
        select(result.move.to, false);
      }
    };
    const onUp = () => finish('release');
    const onCancel = () => finish('cancel');
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      // Escape ends the drag and nothing else: the query and any open layer stay.
      event.preventDefault();
      event.stopImmediatePropagation();
      finish('escape');
    };
    const stop = () => {
      document.removeEventListener('pointermove', onMove);
      document.removeEventListener('pointerup', onUp);
      document.removeEventListener('pointercancel', onCancel);
      window.removeEventListener('keydown', onKey, true);
    };
    document.addEventListener('pointermove', onMove);
    document.addEventListener('pointerup', onUp);
    document.addEventListener('pointercancel', onCancel);
    window.addEventListener('keydown', onKey, true);
  };

  // What tiles do, as of the last draw; tiles hold the stable `tileEvents` below, so a tile whose
  // own props are unchanged is not drawn again on the next keystroke.
  const tileHandlers = useRef<TileEvents | null>(null);
  useLayoutEffect(() => {
    tileHandlers.current = {
      enter(item) {
        if (gesture.current?.moving) return false;
        const index = shown.indexOf(item);
        select(index, index === selected);
        setSelectionShown(true);
        return !tipsHeld.current;
      },
      leave() {
        tipsHeld.current = false;
        setSelectionShown(false);
      },
      press(item, x, y) {
        startGesture(shown.indexOf(item), x, y);
      },
      click(item, element) {
        void ui.copy(item, 'go', element);
      },
    };
  });
  const tileEvents = useMemo<TileEvents>(
    () => ({
      enter: (item) => tileHandlers.current?.enter(item) ?? false,
      leave: () => tileHandlers.current?.leave(),
      press: (item, x, y) => tileHandlers.current?.press(item, x, y),
      click: (item, element) => tileHandlers.current?.click(item, element),
    }),
    [],
  );

  const preview = selectedItem ? t.copyPreview({ name: selectedItem.name, text: copyText(selectedItem, 'go', settings) }) : '';
  const activeOption = selectionShown && selectedItem ? tileOptionId(optionPrefix, selectedItem.id) : undefined;

  return (
    <main className="launcher">
      <h1 className="launcher__heading">{searching ? t.results : t.favorites}</h1>
      <SwitcherFocusHome.Provider value={focusField}>
        <HeaderBar
          variant="pbar--prompt"
          content={
            <>
              <WindowGrip />
              <label className="launcher__prompt">
                <input
                  ref={field}
                  type="text"
                  // The list box is the popup it controls, always open while it has tiles; assistive
                  // technology follows the selected tile through the active descendant.
                  role="combobox"
                  aria-expanded={shown.length > 0}
                  aria-autocomplete="list"
                  value={query}
                  placeholder={t.searchPlaceholder}
                  aria-label={t.searchLabel}
                  aria-controls={TILES_ID}
                  aria-activedescendant={activeOption}
                  autoComplete="off"
                  spellCheck={false}
                  onChange={(event) => {
                    wholeItemsNow();
                    setQuery(event.target.value);
                    select(0, true);
                    setSelectionShown(trimBlanks(event.target.value) !== '');
                  }}
                  onKeyDown={onFieldKeyDown}
                  data-focus-visible={fieldRing || undefined}
                  onFocus={() => setFieldRing(lastTab.current)}
                  onBlur={() => setFieldRing(false)}
                />
              </label>
              {query !== '' && (
                <Tip label={t.clearSearch}>
                  <Button
                    className="launcher__clear"
                    aria-label={t.clearSearch}
                    preventFocusOnPress
                    onPress={() => {
                      clear();
                      focusField();
                    }}
                  >
                    <CrossIcon />
                  </Button>
                </Tip>
              )}
            </>
          }
        />
      </SwitcherFocusHome.Provider>
      <div
        id={TILES_ID}
        ref={grid}
        className={drag?.moving ? 'ptiles is-sorting' : 'ptiles'}
        role="listbox"
        aria-label={searching ? t.results : t.favorites}
        // A list box holds options only: an empty one tells its hint as its description.
        aria-describedby={shown.length === 0 ? hintId : undefined}
        // Not a tab stop, even as a scrolling box: the search field is the list's keyboard road.
        tabIndex={-1}
        // Pressing in the grid never takes the focus from the search field, nor does the kit's own
        // focusing of a pressed tile keep it.
        onMouseDownCapture={(event) => event.preventDefault()}
        onFocus={(event) => {
          // Menus opened from a tile are not in the grid, though their events pass through it.
          if (event.currentTarget.contains(event.target)) focusField();
        }}
      >
        {shown.length === 0 ? (
          <div id={hintId} className="launcher__hint" aria-hidden="true">
            {searching ? t.noMatch : t.noFavorites}
          </div>
        ) : (
          shown.map((item, index) => (
            <Tile
              key={`${typeof item.id}:${item.id}`}
              item={item}
              optionId={tileOptionId(optionPrefix, item.id)}
              selected={index === selected}
              selectionShown={selectionShown && index === selected}
              dragging={!!drag?.moving && index === drag.hovered}
              favorite={favorites.includes(item)}
              tellKind={tells.get(item)?.kind}
              tellText={tells.get(item)?.text}
              digit={digitsShown && index < 9 ? index + 1 : undefined}
              events={tileEvents}
              optionsOpeners={optionsOpeners}
            />
          ))
        )}
      </div>
      <div className="ptiles__sr" aria-live="polite">
        {preview}
      </div>
    </main>
  );
}

/** The dots the window is dragged by (the whole bar drags it too), with its tooltip. */
function WindowGrip() {
  const { t } = useI18n();
  const grip = useRef<HTMLSpanElement>(null);
  const tip = useHoverTip();
  return (
    <>
      <span
        ref={grip}
        className="launcher__grip"
        aria-hidden="true"
        onPointerEnter={tip.enter}
        onPointerLeave={tip.leave}
        // A press starts moving the window: the tip would stand in the way.
        onPointerDown={tip.leave}
      >
        <GripIcon />
      </span>
      <AnchoredTip label={t.moveWindow} anchor={grip} isOpen={tip.isOpen} />
    </>
  );
}
