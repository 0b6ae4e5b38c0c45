import { memo, useCallback, useEffect, useId, useRef, useState, type CSSProperties, type PointerEvent } from 'react';
import { Pressable, ToggleButton, ToggleButtonContext } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import type { ListItem } from '../../travel/items';
import { StarIcon } from '../icons';
import { AnchoredTip, Tip, useHoverTip } from '../kit/Tip';
import { ItemOptionsMenu, type OpenOptions } from '../options/ItemOptionsMenu';
import { ZaapButton } from '../options/ZaapButton';
import { useUi } from '../overlay/controller';
import { useTileRegistry } from '../overlay/tileRegistry';
import { Portrait } from '../portrait/Portrait';
import { faceKindOf, initialPortraitState } from '../portrait/portraitState';
import { tilePlace, tileTooltip, type TileTell } from './placeDetail';

// The actions are pointer shortcuts (the options menu offers the same, by the keyboard too): out of the
// tab order, and out of the list box for assistive technology, which reads their labels as the tile's description.
const OUT_OF_TAB_ORDER = { excludeFromTabOrder: true };

/** What the launcher does for its tiles; one object for all of them, the same from one draw to the next. */
export interface TileEvents {
  /** The pointer came onto the tile; answers whether the tile may open its tooltip. */
  enter(item: ListItem): boolean;
  leave(): void;
  /** A primary press on the tile itself (not its buttons), with the pointer's position. */
  press(item: ListItem, x: number, y: number): void;
  click(item: ListItem, element: HTMLElement): void;
}

/** Per shown item, opens its options menu at its tile, focused on the first entry (the keyboard's road). */
export type OptionsOpeners = Map<ListItem['id'], () => void>;

interface TileProps {
  item: ListItem;
  optionId: string;
  selected: boolean;
  selectionShown: boolean;
  dragging: boolean;
  favorite: boolean;
  /**
   * What the tile shows beside its name because other tiles of the list share it; plain values, so
   * a tile whose tell is unchanged is not drawn again.
   */
  tellKind?: TileTell['kind'];
  tellText?: string;
  /** The digit that copies this favourite, while digits do. */
  digit?: number;
  events: TileEvents;
  optionsOpeners: OptionsOpeners;
}

/**
 * One square tile: face, coordinates, name, and the favourite and zaap buttons. Drawn again only
 * when its own props change, so a keystroke redraws the tiles that came, went or changed state.
 */
export const Tile = memo(function Tile(props: TileProps) {
  const { item, selected, selectionShown, dragging, favorite, tellKind, tellText, digit, events, optionsOpeners } = props;
  const { t, lang } = useI18n();
  const ui = useUi();
  const registry = useTileRegistry();
  const element = useRef<HTMLDivElement | null>(null);
  const [portrait, setPortrait] = useState(() => initialPortraitState(item));
  const tip = useHoverTip();
  const openOptions = useRef<OpenOptions | null>(null);
  const actionsId = useId();

  const face = faceKindOf(item);
  // Until its portrait is shown, a tile wears the silhouette's form, where a failed portrait leaves it.
  const flat = face === 'icon' ? 'ptile--flat ptile--icon' : face === 'missing' || portrait !== 'shown' ? 'ptile--flat ptile--missing' : '';
  const className = ['ptile', flat, selectionShown && 'is-selected', dragging && 'is-dragging'].filter(Boolean).join(' ');
  const main = item.positions[0];
  const style = item.kind === 'npc' ? undefined : ({ '--place': item.color } as CSSProperties);

  const setElement = useCallback(
    (node: HTMLDivElement | null) => {
      const previous = element.current;
      element.current = node;
      if (node) registry.set(item.id, node);
      else if (previous && registry.get(item.id) === previous) registry.delete(item.id);
    },
    [item, registry],
  );

  useEffect(() => {
    const openAtTile = () => {
      const box = element.current?.getBoundingClientRect();
      if (box) openOptions.current?.({ x: box.left, y: box.bottom }, 'first');
    };
    optionsOpeners.set(item.id, openAtTile);
    return () => {
      if (optionsOpeners.get(item.id) === openAtTile) optionsOpeners.delete(item.id);
    };
  }, [item.id, optionsOpeners]);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    // A press, and the drag it may start, takes the tooltip away.
    tip.leave();
    if (event.button !== 0) return;
    events.press(item, event.clientX, event.clientY);
  };

  const coords = main && (
    <span className="ptile__coords" aria-hidden="true">
      <span className="ptile__bracket">[</span>
      {main.x},{main.y}
      <span className="ptile__bracket">]</span>
    </span>
  );

  return (
    <div className="ptile-slot">
      <ItemOptionsMenu item={item} opener={openOptions}>
        <Pressable preventFocusOnPress>
          <div
            ref={setElement}
            id={props.optionId}
            className={className}
            style={style}
            role="option"
            aria-selected={selected}
            aria-keyshortcuts={digit === undefined ? undefined : String(digit)}
            aria-describedby={actionsId}
            tabIndex={-1}
            onPointerDown={onPointerDown}
            onPointerEnter={() => {
              if (events.enter(item)) tip.enter();
            }}
            onPointerLeave={() => {
              events.leave();
              tip.leave();
            }}
            onClick={(event) => events.click(item, event.currentTarget)}
            onContextMenuCapture={(event) => {
              // Opened here rather than by the kit, which would not let a tall menu slide up to fit the window.
              event.preventDefault();
              event.stopPropagation();
              openOptions.current?.({ x: event.clientX, y: event.clientY }, 'menu');
            }}
          >
            {face === 'icon' ? (
              <div className="ptile__map">
                <div className="ptile__squares" />
                <div className="ptile__cell">
                  <Portrait item={item} className="ptile__face" />
                </div>
                {coords}
              </div>
            ) : (
              <>
                <Portrait
                  item={item}
                  className="ptile__face"
                  onShown={() => setPortrait('shown')}
                  onMissing={() => setPortrait('failed')}
                />
                {coords}
              </>
            )}
            <span className="ptile__caption">
              {tellKind && (
                <span className={`ptile__detail ptile__detail--${tellKind}`} aria-hidden="true">
                  {tellText}
                </span>
              )}
              <span className="ptile__name">{item.name}</span>
              <span className="ptile__place">{tilePlace(item, lang, t)}</span>
            </span>
            {digit !== undefined && (
              <span className="ptile__digit" aria-hidden="true">
                {digit}
              </span>
            )}
          </div>
        </Pressable>
      </ItemOptionsMenu>
      <AnchoredTip label={tileTooltip(item, lang, t)} anchor={element} isOpen={tip.isOpen && !dragging} />
      <div className="ptile__actions" id={actionsId} aria-hidden="true">
        <ToggleButtonContext.Provider value={OUT_OF_TAB_ORDER}>
          <Tip label={favorite ? t.removeFromFavorites : t.addToFavorites}>
            <ToggleButton
              className="ptile__act"
              isSelected={favorite}
              aria-label={favorite ? t.removeNameFromFavorites({ name: item.name }) : t.addNameToFavorites({ name: item.name })}
              onChange={() => ui.toggleFavorite(item.id)}
            >
              <StarIcon filled={favorite} />
            </ToggleButton>
          </Tip>
          <ZaapButton item={item} className="ptile__act ptile__act--zaap" />
        </ToggleButtonContext.Provider>
      </div>
    </div>
  );
});
