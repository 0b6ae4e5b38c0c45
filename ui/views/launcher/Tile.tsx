import { memo, useCallback, useRef, useState, type CSSProperties, type PointerEvent } from 'react';
import { Pressable, ToggleButton, ToggleButtonContext } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import type { ListItem } from '../../travel/items';
import { StarIcon } from '../icons';
import { AnchoredTip, Tip } from '../kit/Tip';
import { ItemOptionsMenu } from '../options/ItemOptionsMenu';
import { ZaapButton } from '../options/ZaapButton';
import { useUi } from '../overlay/controller';
import { useTileRegistry } from '../overlay/tileRegistry';
import { faceKindOf, Portrait } from '../portrait/Portrait';
import { tileTooltip } from './placeDetail';

const TOOLTIP_DELAY_MS = 600;
// The actions are pointer shortcuts (the options menu offers the same); kept out of the tab order.
const OUT_OF_TAB_ORDER = { excludeFromTabOrder: true };

/** What the launcher does for its tiles; one object for all of them, the same from one draw to the next. */
export interface TileEvents {
  enter(item: ListItem): void;
  leave(): void;
  /** A primary press on the tile itself (not its buttons), with the pointer's position. */
  press(item: ListItem, x: number, y: number): void;
  click(item: ListItem, element: HTMLElement): void;
}

interface TileProps {
  item: ListItem;
  optionId: string;
  selected: boolean;
  selectionShown: boolean;
  dragging: boolean;
  favorite: boolean;
  events: TileEvents;
}

/**
 * One square tile: face, coordinates, name, and the favourite and zaap buttons. Drawn again only
 * when its own props change, so a keystroke redraws the tiles that came, went or changed state.
 */
export const Tile = memo(function Tile(props: TileProps) {
  const { item, selected, selectionShown, dragging, favorite, events } = props;
  const { t, lang } = useI18n();
  const ui = useUi();
  const registry = useTileRegistry();
  const element = useRef<HTMLDivElement | null>(null);
  const [portraitFailed, setPortraitFailed] = useState(false);
  const [tipOpen, setTipOpen] = useState(false);
  const tipTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const face = faceKindOf(item);
  const flat = face === 'icon' ? 'ptile--flat ptile--icon' : face === 'missing' || portraitFailed ? 'ptile--flat ptile--missing' : '';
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

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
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
      <ItemOptionsMenu item={item}>
        <Pressable preventFocusOnPress>
          <div
            ref={setElement}
            id={props.optionId}
            className={className}
            style={style}
            role="option"
            aria-selected={selected}
            tabIndex={-1}
            onPointerDown={onPointerDown}
            onPointerEnter={() => {
              events.enter(item);
              clearTimeout(tipTimer.current);
              tipTimer.current = setTimeout(() => setTipOpen(true), TOOLTIP_DELAY_MS);
            }}
            onPointerLeave={() => {
              events.leave();
              clearTimeout(tipTimer.current);
              setTipOpen(false);
            }}
            onClick={(event) => events.click(item, event.currentTarget)}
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
                <Portrait item={item} className="ptile__face" onMissing={() => setPortraitFailed(true)} />
                {coords}
              </>
            )}
            <span className="ptile__name">{item.name}</span>
          </div>
        </Pressable>
      </ItemOptionsMenu>
      <AnchoredTip label={tileTooltip(item, lang, t)} anchor={element} isOpen={tipOpen && !dragging} />
      <div className="ptile__actions" aria-hidden="true">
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
