import { batch, createEffect, createMemo, createSelector, createSignal, createUniqueId, For, on, onCleanup, onMount, Show } from 'solid-js';
import { afterNextFrame } from '../../gamedata/slices';
import { host } from '../../host';
import { moveFavorite } from '../../settings/changes';
import { activeFavorites } from '../../settings/reads';
import { trimBlanks } from '../../settings/text';
import { copyText } from '../../travel/commands';
import type { ListItem } from '../../travel/items';
import { RESULTS_LIMIT, searchItems } from '../../travel/search';
import { menuAnchor, type WindowPoint } from '../kit/menuPlacement';
import { endDrag, movePointer, pressTile, previewOrder, type DragGesture } from '../launcher/drag';
import { keepTabInPage } from '../launcher/focusCycle';
import { isFindShortcut, searchKeyAction } from '../launcher/keys';
import { tileTells } from '../launcher/placeDetail';
import { drawInBatches, NARROW_TILE, tileLayout, visibleTileCount } from '../launcher/progressive';
import { swallowReleaseClick } from '../launcher/releaseClick';
import { spatialMove, tileAt, type TileRect } from '../launcher/spatial';
import { tileOptionId } from '../launcher/tileIds';
import { HeaderBar } from '../header/HeaderBar';
import { CrossIcon, GripIcon } from '../icons';
import { useTips } from '../kit/Tip';
import { ItemOptionsMenu, type OptionsRequest } from '../options/ItemOptionsMenu';
import { useUi } from '../overlay/controller';
import { useItems, useWholeItemsNow } from '../overlay/items';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { keepSameItems } from './sameItems';
import { Tile, type TileView } from './Tile';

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
  const optionPrefix = createUniqueId();
  const hintId = createUniqueId();
  let field!: HTMLInputElement;
  let grid!: HTMLDivElement;

  const [query, setQuery] = createSignal('');
  const [selected, setSelected] = createSignal(0);
  const [selectionShown, setSelectionShown] = createSignal(false);
  const [drag, setDrag] = createSignal<DragGesture | null>(null);
  // The one options menu, made when opened; no tile carries a menu of its own.
  const [options, setOptions] = createSignal<OptionsRequest | null>(null);
  const openOptions = (item: ListItem, point: WindowPoint, focus: OptionsRequest['focus']) =>
    setOptions({ item, at: menuAnchor(point, window.innerWidth), focus });
  let scrollOnChange = true;

  // A newer index keeps the tiles of favourites it does not change (see keepSameItems).
  const favorites = createMemo<readonly ListItem[]>((previous) => {
    const items = catalog();
    return keepSameItems(previous, activeFavorites(settings(), items).map((id) => items.byId.get(id) as ListItem));
  }, []);
  // By id: the favourites keep their earlier objects across indexes, search results do not.
  const favoriteIds = createMemo(() => new Set(favorites().map((item) => item.id)));
  const searching = createMemo(() => trimBlanks(query()) !== '');
  // A search before the start has indexed every NPC makes it finish first (see the field's input handler).
  const results = createMemo(() => {
    const items = catalog();
    return searching() && items.base.complete ? searchItems(items.items, query(), lang()).slice(0, RESULTS_LIMIT) : [];
  });

  // Only the tiles the grid shows are drawn in the frame that answers a keystroke; the rest follow
  // half a grid's worth a frame once it is painted, so the next key waits for one small batch at
  // most (the whole rest at once held a key typed meanwhile for up to 100 ms). Read by the next
  // query's draw only, so measuring never draws again by itself.
  let firstTiles = RESULTS_LIMIT;
  const [drawn, setDrawn] = createSignal<{ list: readonly ListItem[]; count: number } | null>(null);
  const drawnResults = createMemo(() => {
    const list = results();
    const batches = drawn();
    const count = batches?.list === list ? batches.count : firstTiles;
    return list.length <= count ? list : list.slice(0, count);
  });
  createEffect(
    on(results, (list) => {
      if (list.length <= firstTiles) return;
      onCleanup(drawInBatches(list.length, firstTiles, Math.ceil(firstTiles / 2), afterNextFrame, (count) => setDrawn({ list, count })));
    }),
  );

  const shown = createMemo(() => (searching() ? drawnResults() : previewOrder(favorites(), drag())));
  const selectedItem = () => shown()[selected()];
  const isSelected = createSelector<ListItem | undefined, ListItem>(selectedItem);
  const draggedItem = () => {
    const gesture = drag();
    return gesture?.moving ? shown()[gesture.hovered] : undefined;
  };
  const isDragged = createSelector<ListItem | undefined, ListItem>(draggedItem);
  // Over the whole list, not the part drawn first, so a tile's detail does not change as the rest come.
  const tells = createMemo(() => tileTells(searching() ? results() : favorites(), lang(), t()));
  /** Digits copy favourites only while the query is exactly empty; the first nine tiles show theirs then. */
  const digitsShown = () => query() === '';

  const tileAtIndex = (index: number) => {
    const item = shown()[index];
    return item ? ui.tiles.get(item.id) : undefined;
  };
  const tileRects = (): (TileRect | null)[] => shown().map((item) => ui.tiles.get(item.id)?.getBoundingClientRect() ?? null);

  const select = (index: number, scroll: boolean) => {
    scrollOnChange = scroll;
    setSelected(index);
  };
  // Not at start: the first tile is in view already, and asking would lay the page out while it is
  // still being made.
  createEffect(
    on(
      selected,
      (index) => {
        const scroll = scrollOnChange;
        scrollOnChange = true;
        if (scroll) tileAtIndex(index)?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      },
      { defer: true },
    ),
  );

  const focusField = () => field.focus({ preventScroll: true });

  // Focus on start, and each time the sheet closes.
  const sheetOpen = () => ui.sheet().section !== null;
  createEffect(() => {
    if (!sheetOpen()) focusField();
  });

  // The window shown again (the shortcut, a second launch): what is typed next is a search, unless
  // a layer or a field of its own holds the focus.
  const onWindowFocus = () => {
    if (!sheetOpen() && !document.activeElement?.closest(FOCUS_KEEPERS)) focusField();
  };
  window.addEventListener('focus', onWindowFocus);
  onCleanup(() => window.removeEventListener('focus', onWindowFocus));

  // In the overlay's own window there is nothing around the page to pass the focus on to.
  if (host.native) onCleanup(keepTabInPage(window));

  // A ring on the field when the keyboard brought the focus there (Tab), none for a click or for
  // the focus it is given.
  const [fieldRing, setFieldRing] = createSignal(false);
  let lastTab = false;
  const onAnyKey = (event: KeyboardEvent) => {
    lastTab = event.key === 'Tab';
  };
  const onAnyPress = () => {
    lastTab = false;
    setFieldRing(false);
  };
  const onFindKey = (event: KeyboardEvent) => {
    if (!isFindShortcut(event)) return;
    event.preventDefault();
    ui.closeSettings();
    field.focus();
    field.select();
  };
  window.addEventListener('keydown', onAnyKey, true);
  window.addEventListener('pointerdown', onAnyPress, true);
  document.addEventListener('keydown', onFindKey);
  onCleanup(() => {
    window.removeEventListener('keydown', onAnyKey, true);
    window.removeEventListener('pointerdown', onAnyPress, true);
    document.removeEventListener('keydown', onFindKey);
  });

  // One size for every tile, given to the stylesheet by the grid: tiles are not size containers of
  // their own, which would cost each of them a layout of its own on every draw. Observations come
  // before the frame is painted, so no frame shows an older size.
  onMount(() => {
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => {
      firstTiles = visibleTileCount(grid.clientWidth, grid.clientHeight);
      const { side } = tileLayout(entry.contentRect.width);
      grid.style.setProperty('--tile-side', `${side}px`);
      grid.toggleAttribute('data-narrow-tiles', side < NARROW_TILE);
    });
    observer.observe(grid);
    onCleanup(() => observer.disconnect());
  });

  const clear = () =>
    batch(() => {
      setQuery('');
      select(0, true);
      setSelectionShown(false);
    });

  const onFieldKeyDown = (event: KeyboardEvent) => {
    const list = shown();
    const action = searchKeyAction(event, { query: query(), selected: selected(), shownCount: list.length, favoriteCount: favorites().length });
    if (!action) return;
    event.preventDefault();
    switch (action.type) {
      case 'move':
        batch(() => {
          select(spatialMove(tileRects(), selected(), action.key), true);
          setSelectionShown(true);
        });
        return;
      case 'copy':
        void ui.copy(list[action.index], action.kind, tileAtIndex(action.index));
        return;
      case 'clear':
        clear();
        return;
      case 'digit':
        select(action.index, true);
        if (action.copy) void ui.copy(favorites()[action.index], 'go', tileAtIndex(action.index));
        return;
      case 'options': {
        setSelectionShown(true);
        // At the tile: below it, from its left edge, on its first entry.
        const box = tileAtIndex(action.index)?.getBoundingClientRect();
        if (box) openOptions(list[action.index], { x: box.left, y: box.bottom }, 'first');
      }
    }
  };

  // Drag reordering of favourites: document-level listeners for the gesture's life.
  let gesture: DragGesture | null = null;
  // After a drag, until the pointer leaves a tile: the tile under the dropped pointer opens no tooltip.
  let tipsHeld = false;
  // The listeners of the gesture under way: a press whose release never reached the page (let go
  // outside the window before the drag began) is ended by the next press, or with the launcher.
  let stopGesture = () => {};
  onCleanup(() => stopGesture());
  const startGesture = (index: number, x: number, y: number) => {
    if (searching() || favorites().length < 2) return;
    stopGesture();
    gesture = pressTile(index, x, y);
    setDrag(null);
    const onMove = (event: PointerEvent) => {
      if (!gesture) return;
      const over = tileAt(tileRects(), event.clientX, event.clientY);
      const next = movePointer(gesture, event.clientX, event.clientY, over);
      // The grid holds the pointer from the drag's start to its release: the tiles passed over
      // neither take the hover nor open their tooltips, and the release and its click belong to the grid.
      if (next.moving && !gesture.moving) grid.setPointerCapture(event.pointerId);
      if (next !== gesture) {
        gesture = next;
        setDrag(next);
      }
    };
    const finish = (end: 'release' | 'escape' | 'cancel') => {
      const ended = gesture;
      gesture = null;
      stop();
      if (!ended) return;
      const result = endDrag(ended, end === 'release');
      if (!result.swallowClick) return;
      tipsHeld = true;
      // A cancelled pointer sends no click; after Escape the button is still down.
      if (end !== 'cancel') swallowReleaseClick(window, end === 'release');
      const list = favorites();
      batch(() => {
        setDrag(null);
        if (result.move) {
          const dragged = list[result.move.from];
          const target = list[result.move.to];
          update((current) => moveFavorite(current, catalog(), dragged.id, target.id));
          select(result.move.to, false);
        }
      });
    };
    const onUp = () => finish('release');
    const onCancel = () => finish('cancel');
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      // Escape ends the drag and nothing else: the query and any open layer stay.
      event.preventDefault();
      event.stopImmediatePropagation();
      finish('escape');
    };
    const stop = () => {
      stopGesture = () => {};
      document.removeEventListener('pointermove', onMove);
      document.removeEventListener('pointerup', onUp);
      document.removeEventListener('pointercancel', onCancel);
      window.removeEventListener('keydown', onKey, true);
    };
    stopGesture = stop;
    document.addEventListener('pointermove', onMove);
    document.addEventListener('pointerup', onUp);
    document.addEventListener('pointercancel', onCancel);
    window.addEventListener('keydown', onKey, true);
  };

  const tileView: TileView = {
    optionPrefix,
    isSelected,
    selectionShown,
    isDragged,
    isFavorite: (item) => favoriteIds().has(item.id),
    tellOf: (item) => tells().get(item),
    digitsShown,
    enter(item) {
      if (gesture?.moving) return false;
      const index = shown().indexOf(item);
      batch(() => {
        select(index, index === selected());
        setSelectionShown(true);
      });
      return !tipsHeld;
    },
    leave() {
      tipsHeld = false;
      setSelectionShown(false);
    },
    press(item, x, y) {
      startGesture(shown().indexOf(item), x, y);
    },
    click(item, element) {
      void ui.copy(item, 'go', element);
    },
    openOptions,
  };

  const preview = () => {
    const item = selectedItem();
    return item ? t().copyPreview({ name: item.name, text: copyText(item, 'go', settings()) }) : '';
  };
  const activeOption = () => {
    const item = selectedItem();
    return selectionShown() && item ? tileOptionId(optionPrefix, item.id) : undefined;
  };
  const listLabel = () => (searching() ? t().results : t().favorites);

  return (
    <main class="launcher">
      <h1 class="launcher__heading">{listLabel()}</h1>
      <HeaderBar variant="pbar--prompt">
        <WindowGrip />
        <label class="launcher__prompt">
          <input
            ref={field}
            type="text"
            // The list box is the popup it controls, always open while it has tiles; assistive
            // technology follows the selected tile through the active descendant.
            role="combobox"
            aria-expanded={shown().length > 0}
            aria-autocomplete="list"
            value={query()}
            placeholder={t().searchPlaceholder}
            aria-label={t().searchLabel}
            aria-controls={TILES_ID}
            aria-activedescendant={activeOption()}
            autocomplete="off"
            spellcheck={false}
            onInput={(event) => {
              const value = event.currentTarget.value;
              wholeItemsNow();
              batch(() => {
                setQuery(value);
                select(0, true);
                setSelectionShown(trimBlanks(value) !== '');
              });
            }}
            onKeyDown={onFieldKeyDown}
            data-focus-visible={fieldRing() || undefined}
            onFocus={() => setFieldRing(lastTab)}
            onBlur={() => setFieldRing(false)}
          />
        </label>
        <Show when={query() !== ''}>
          <ClearButton
            onPress={() => {
              clear();
              focusField();
            }}
          />
        </Show>
      </HeaderBar>
      <div
        id={TILES_ID}
        ref={grid}
        class={drag()?.moving ? 'ptiles is-sorting' : 'ptiles'}
        role="listbox"
        aria-label={listLabel()}
        // A list box holds options only: an empty one tells its hint as its description.
        aria-describedby={shown().length === 0 ? hintId : undefined}
        // Busy while the results past the first grid are still being drawn in.
        aria-busy={searching() && drawnResults().length < results().length ? 'true' : undefined}
        // Not a tab stop, even as a scrolling box: the search field is the list's keyboard road.
        tabindex="-1"
        // Pressing in the grid never takes the focus from the search field.
        on:mousedown={{ handleEvent: (event: MouseEvent) => event.preventDefault(), capture: true }}
        onFocusIn={(event) => {
          if (event.currentTarget.contains(event.target as Node)) focusField();
        }}
      >
        <Show
          when={shown().length > 0}
          fallback={
            <div id={hintId} class="launcher__hint" aria-hidden="true">
              {searching() ? t().noMatch : t().noFavorites}
            </div>
          }
        >
          <For each={shown()}>{(item, index) => <Tile item={item} index={index} view={tileView} />}</For>
        </Show>
      </div>
      <div class="ptiles__sr" aria-live="polite">
        {preview()}
      </div>
      <Show when={options()} keyed>
        {(request) => (
          <ItemOptionsMenu request={request} container={grid.closest<HTMLElement>('.overlay') ?? document.body} onClose={() => setOptions(null)} />
        )}
      </Show>
    </main>
  );
}

/** The clear button of a query, with its tooltip; a press leaves the focus in the field. */
function ClearButton(props: { onPress(): void }) {
  const { t } = useI18n();
  const tips = useTips();
  return (
    <button
      ref={(button) => tips.trigger(button, () => t().clearSearch)}
      type="button"
      class="launcher__clear"
      aria-label={t().clearSearch}
      onMouseDown={(event) => event.preventDefault()}
      onClick={() => props.onPress()}
    >
      <CrossIcon />
    </button>
  );
}

/** The dots the window is dragged by (the whole bar drags it too), with its tooltip. */
function WindowGrip() {
  const { t } = useI18n();
  const tips = useTips();
  let grip!: HTMLSpanElement;
  return (
    <span
      ref={grip}
      class="launcher__grip"
      aria-hidden="true"
      onPointerEnter={() => tips.hover(grip, t().moveWindow)}
      onPointerLeave={() => tips.leave(grip)}
    >
      <GripIcon />
    </span>
  );
}
