import { createSignal, createUniqueId, onCleanup, Show, type Accessor } from 'solid-js';
import type { ListItem } from '../../travel/items';
import type { WindowPoint } from '../kit/menuPlacement';
import { tilePlace, tileTooltip, type TileTell } from '../launcher/placeDetail';
import { tileOptionId } from '../launcher/tileIds';
import { StarIcon } from '../icons';
import { useTips } from '../kit/Tip';
import { ZaapButton } from '../options/ZaapButton';
import { useUi } from '../overlay/controller';
import { faceKindOf, initialPortraitState } from '../portrait/portraitState';
import { Portrait } from '../portrait/Portrait';
import { useI18n } from '../../settings/i18n';

/** What the launcher tells its tiles and does for them; one object for all of them. */
export interface TileView {
  /** The prefix of the tiles' DOM ids. */
  optionPrefix: string;
  isSelected(item: ListItem): boolean;
  selectionShown(): boolean;
  isDragged(item: ListItem): boolean;
  isFavorite(item: ListItem): boolean;
  /** What the tile shows beside its name because other tiles of the list share it. */
  tellOf(item: ListItem): TileTell | undefined;
  /** Whether digits copy favourites now; the first nine tiles show theirs then. */
  digitsShown(): boolean;
  /** The pointer came onto the tile; answers whether the tile may open its tooltip. */
  enter(item: ListItem): boolean;
  leave(): void;
  /** A primary press on the tile itself (not its buttons), with the pointer's position. */
  press(item: ListItem, x: number, y: number): void;
  click(item: ListItem, element: HTMLElement): void;
  /** Opens the item's options at a point of the window, focused on the menu itself (a right click). */
  openOptions(item: ListItem, point: WindowPoint, focus: 'menu' | 'first'): void;
}

interface TileProps {
  item: ListItem;
  index: Accessor<number>;
  view: TileView;
}

/**
 * One square tile: face, coordinates, name, and the favourite and zaap buttons. Made once per item
 * shown: a keystroke keeps the tiles of the items still shown and updates only what changed on them.
 */
export function Tile(props: TileProps) {
  const { item, index, view } = props;
  const { t, lang } = useI18n();
  const ui = useUi();
  const tips = useTips();
  const [portrait, setPortrait] = createSignal(initialPortraitState(item));
  const actionsId = createUniqueId();
  let element!: HTMLDivElement;

  const face = faceKindOf(item);
  const main = item.positions[0];
  const flat = () =>
    face === 'icon' ? 'ptile--flat ptile--icon' : face === 'missing' || portrait() !== 'shown' ? 'ptile--flat ptile--missing' : '';
  const selected = () => view.isSelected(item);
  const className = () =>
    ['ptile', flat(), view.selectionShown() && selected() && 'is-selected', view.isDragged(item) && 'is-dragging'].filter(Boolean).join(' ');
  const digit = () => (view.digitsShown() && index() < 9 ? index() + 1 : undefined);
  const tell = () => view.tellOf(item);
  const favorite = () => view.isFavorite(item);

  onCleanup(() => {
    if (ui.tiles.get(item.id) === element) ui.tiles.delete(item.id);
  });

  const coords = () =>
    main && (
      <span class="ptile__coords" aria-hidden="true">
        <span class="ptile__bracket">[</span>
        {main.x},{main.y}
        <span class="ptile__bracket">]</span>
      </span>
    );
  const faceElement = <Portrait item={item} class="ptile__face" state={portrait()} setState={setPortrait} />;

  return (
    <div class="ptile-slot">
      <div
        ref={(node) => {
          element = node;
          ui.tiles.set(item.id, node);
        }}
        id={tileOptionId(view.optionPrefix, item.id)}
        class={className()}
        style={item.kind === 'npc' ? undefined : { '--place': item.color }}
        role="option"
        aria-selected={selected()}
        aria-keyshortcuts={digit() === undefined ? undefined : String(digit())}
        aria-describedby={actionsId}
        tabindex="-1"
        onPointerDown={(event) => {
          // A press, and the drag it may start, takes the tooltip away.
          tips.leave(element);
          if (event.button === 0) view.press(item, event.clientX, event.clientY);
        }}
        onPointerEnter={() => {
          if (view.enter(item) && !view.isDragged(item)) tips.hover(element, tileTooltip(item, lang(), t()));
        }}
        onPointerLeave={() => {
          view.leave();
          tips.leave(element);
        }}
        onClick={() => view.click(item, element)}
        onContextMenu={(event) => {
          event.preventDefault();
          tips.leave(element);
          view.openOptions(item, { x: event.clientX, y: event.clientY }, 'menu');
        }}
      >
        {face === 'icon' ? (
          <div class="ptile__map">
            <div class="ptile__squares" />
            <div class="ptile__cell">{faceElement}</div>
            {coords()}
          </div>
        ) : (
          <>
            {faceElement}
            {coords()}
          </>
        )}
        <span class="ptile__caption">
          <Show when={tell()}>
            {(shown) => (
              <span class={`ptile__detail ptile__detail--${shown().kind}`} aria-hidden="true">
                {shown().text}
              </span>
            )}
          </Show>
          <span class="ptile__name">{item.name}</span>
          <span class="ptile__place">{tilePlace(item, lang(), t())}</span>
        </span>
        <Show when={digit()}>
          <span class="ptile__digit" aria-hidden="true">
            {digit()}
          </span>
        </Show>
      </div>
      {/* Pointer shortcuts (the options menu offers the same, by the keyboard too): out of the tab order,
          and out of the list box for assistive technology, which reads their labels as the tile's description. */}
      <div class="ptile__actions" id={actionsId} aria-hidden="true">
        <button
          ref={(button) => tips.trigger(button, () => (favorite() ? t().removeFromFavorites : t().addToFavorites))}
          type="button"
          tabindex="-1"
          class="ptile__act"
          aria-label={favorite() ? t().removeNameFromFavorites({ name: item.name }) : t().addNameToFavorites({ name: item.name })}
          aria-pressed={favorite()}
          onClick={() => ui.toggleFavorite(item.id)}
        >
          <StarIcon filled={favorite()} />
        </button>
        <ZaapButton item={item} class="ptile__act ptile__act--zaap" />
      </div>
    </div>
  );
}
