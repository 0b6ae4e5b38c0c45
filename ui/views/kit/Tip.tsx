import { createContext, createEffect, createSignal, createUniqueId, onCleanup, Show, useContext, type JSX } from 'solid-js';
import { MODIFIER_KEYS } from './fieldRing';

const OPEN_DELAY_MS = 600;
/** After a tooltip closes, the next one opens at once for this long, as the pointer goes along a row of buttons. */
const WARM_MS = 500;
const GAP = 4;

/** Where a tooltip stands: below a button it describes, or above a tile (below when there is no room). */
type Placement = 'below' | 'above';

interface TipRequest {
  anchor: HTMLElement;
  label: string;
  placement: Placement;
  /** Whether the anchor takes the tooltip as its description (buttons do; tiles tell their own). */
  describes: boolean;
}

export interface Tips {
  /** Gives a button its tooltip, shown on hover after the usual delay and at once on keyboard focus. */
  trigger(element: HTMLElement, label: () => string): void;
  /** Opens the tooltip of an element the owner watches itself (a tile), after the usual delay. */
  hover(anchor: HTMLElement, label: string): void;
  /** Closes the tooltip of this anchor, shown or on its way. */
  leave(anchor: HTMLElement): void;
  /** Shows a button's tooltip at once with its current label (an armed button telling what its next press does). */
  showNow(element: HTMLElement): void;
}

const TipsContext = createContext<Tips>();

export function useTips(): Tips {
  const tips = useContext(TipsContext);
  if (!tips) throw new Error('useTips outside the tip layer');
  return tips;
}

/**
 * One tooltip at a time for everything inside, drawn only while open. Buttons register their label
 * once and the layer follows the pointer and the focus from the document, so a button holds no
 * listener nor state of its own for its tooltip.
 */
export function TipLayer(props: { children: JSX.Element }) {
  const id = createUniqueId();
  const triggers = new WeakMap<Element, () => string>();
  const [shown, setShown] = createSignal<TipRequest | null>(null);
  const [place, setPlace] = createSignal<{ left: number; top: number } | null>(null);
  let pending: { request: TipRequest; timer: ReturnType<typeof setTimeout> } | null = null;
  let warmUntil = 0;
  let tip: HTMLDivElement | undefined;

  const cancelPending = () => {
    if (pending) clearTimeout(pending.timer);
    pending = null;
  };
  const close = () => {
    cancelPending();
    const current = shown();
    if (!current) return;
    if (current.describes) current.anchor.removeAttribute('aria-describedby');
    warmUntil = performance.now() + WARM_MS;
    setShown(null);
  };
  const show = (request: TipRequest) => {
    cancelPending();
    if (shown()?.anchor !== request.anchor) close();
    if (!request.label || document.visibilityState !== 'visible') return;
    if (request.describes) request.anchor.setAttribute('aria-describedby', id);
    setPlace(null);
    setShown(request);
  };
  const showSoon = (request: TipRequest) => {
    if (shown()?.anchor === request.anchor || pending?.request.anchor === request.anchor) return;
    if (shown() !== null || performance.now() < warmUntil) {
      show(request);
      return;
    }
    cancelPending();
    pending = { request, timer: setTimeout(() => show(request), OPEN_DELAY_MS) };
  };
  const closeFor = (anchor: Element) => {
    if (pending?.request.anchor === anchor) cancelPending();
    if (shown()?.anchor === anchor) close();
  };

  const triggerOf = (target: EventTarget | null): HTMLElement | null => {
    for (let node = target instanceof Element ? target : null; node; node = node.parentElement) {
      if (triggers.has(node)) return node as HTMLElement;
    }
    return null;
  };
  const requestFor = (anchor: HTMLElement): TipRequest => ({ anchor, label: triggers.get(anchor)!(), placement: 'below', describes: true });

  // After a key press, a button that comes under a pointer that has not moved (an editor closed,
  // a list redrawn) is not hovered by anyone: it opens no tooltip until the pointer moves.
  let keysSincePointerMoved = false;
  let pointerAt: readonly [number, number] | null = null;
  const pointerMoved = (event: PointerEvent) => {
    const moved = pointerAt === null || pointerAt[0] !== event.clientX || pointerAt[1] !== event.clientY;
    pointerAt = [event.clientX, event.clientY];
    if (moved) keysSincePointerMoved = false;
    return moved;
  };
  const onPointerOver = (event: PointerEvent) => {
    pointerMoved(event);
    if (keysSincePointerMoved) return;
    const anchor = triggerOf(event.target);
    if (anchor) showSoon(requestFor(anchor));
  };
  // Moved at last over a button it was left on: the button is hovered now.
  const onPointerMove = (event: PointerEvent) => {
    const waiting = keysSincePointerMoved;
    if (!pointerMoved(event) || !waiting) return;
    const anchor = triggerOf(event.target);
    if (anchor) showSoon(requestFor(anchor));
  };
  const onPointerOut = (event: PointerEvent) => {
    const anchor = triggerOf(event.target);
    if (anchor && !anchor.contains(event.relatedTarget as Node | null)) closeFor(anchor);
  };
  const onFocusIn = (event: FocusEvent) => {
    const anchor = triggerOf(event.target);
    if (anchor && anchor.matches(':focus-visible')) show(requestFor(anchor));
  };
  const onFocusOut = (event: FocusEvent) => {
    const anchor = triggerOf(event.target);
    if (anchor) closeFor(anchor);
  };
  // Escape with a tooltip shown only closes the tooltip: a sheet or panel beneath stays open.
  const onKeyDown = (event: KeyboardEvent) => {
    if (!MODIFIER_KEYS.has(event.key)) keysSincePointerMoved = true;
    if (event.key !== 'Escape') return;
    if (shown()) event.stopPropagation();
    close();
  };
  // The window hidden by its shortcut, minimised or left for another: shown again, it starts without a tooltip.
  const onHidden = () => {
    if (document.visibilityState === 'hidden') close();
  };
  const listeners: [EventTarget, string, (event: never) => void, boolean?][] = [
    [document, 'pointerover', onPointerOver],
    [document, 'pointermove', onPointerMove],
    [document, 'pointerout', onPointerOut],
    // A press (a click or a drag's start) takes the tooltip away.
    [document, 'pointerdown', close, true],
    [document, 'focusin', onFocusIn],
    [document, 'focusout', onFocusOut],
    [document, 'keydown', onKeyDown, true],
    [document, 'visibilitychange', onHidden],
    [window, 'blur', close],
  ];
  for (const [target, type, listener, capture] of listeners) target.addEventListener(type, listener as EventListener, capture);
  onCleanup(() => {
    cancelPending();
    for (const [target, type, listener, capture] of listeners) target.removeEventListener(type, listener as EventListener, capture);
  });

  // Placed once drawn, from its own size: hidden for the one frame in between.
  createEffect(() => {
    const request = shown();
    if (!request || !tip) return;
    const a = request.anchor.getBoundingClientRect();
    const b = tip.getBoundingClientRect();
    const left = Math.min(Math.max(GAP, a.left + a.width / 2 - b.width / 2), window.innerWidth - b.width - GAP);
    const above = a.top - b.height - GAP;
    const below = a.bottom + GAP;
    const top =
      request.placement === 'above'
        ? above >= GAP ? above : below
        : below + b.height <= window.innerHeight - GAP || above < GAP ? below : above;
    setPlace({ left, top });
  });

  const tips: Tips = {
    trigger: (element, label) => triggers.set(element, label),
    hover: (anchor, label) => showSoon({ anchor, label, placement: 'above', describes: false }),
    leave: closeFor,
    showNow: (element) => {
      if (triggers.has(element)) show(requestFor(element));
    },
  };

  return (
    <TipsContext.Provider value={tips}>
      {props.children}
      <Show when={shown()}>
        {(request) => (
          // A visual echo of what the anchor tells assistive technology by itself.
          <div
            ref={tip}
            id={id}
            class="tip"
            role="tooltip"
            aria-hidden="true"
            style={{
              position: 'fixed',
              left: `${place()?.left ?? 0}px`,
              top: `${place()?.top ?? 0}px`,
              visibility: place() ? 'visible' : 'hidden',
            }}
          >
            {request().label}
          </div>
        )}
      </Show>
    </TipsContext.Provider>
  );
}
