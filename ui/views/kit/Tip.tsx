import { useEffect, useLayoutEffect, useRef, useState, type ReactElement, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { Tooltip, TooltipTrigger } from 'react-aria-components';

const OPEN_DELAY_MS = 600;

interface TipProps {
  /** The tooltip text; no tooltip when empty. */
  label: ReactNode;
  /** A focusable kit element (Button, ToggleButton...). */
  children: ReactElement;
  placement?: 'top' | 'bottom' | 'start' | 'end';
  /** Shows the tooltip at once, and keeps it, while true (an armed button under the pointer or focused). */
  showNow?: boolean;
}

/**
 * Our one tooltip look and timing over the kit's tooltip. Its text reaches assistive technology as the
 * trigger's description; the floating box itself, outside every landmark, is hidden from it.
 */
export function Tip({ label, children, placement = 'bottom', showNow = false }: TipProps) {
  const [open, setOpen] = useState(false);
  const empty = label === '' || label === null || label === undefined;
  useClosedWhenPageHidden(open, () => setOpen(false));
  return (
    // Mounted even without a label, so the trigger keeps its focus while a label comes or goes.
    <TooltipTrigger
      delay={OPEN_DELAY_MS}
      closeDelay={0}
      isDisabled={empty}
      isOpen={!empty && (open || showNow)}
      onOpenChange={setOpen}
    >
      {children}
      <Tooltip className="tip" placement={placement} offset={4} render={(props) => <div {...props} aria-hidden="true" />}>
        {label}
      </Tooltip>
    </TooltipTrigger>
  );
}

/** Whether a kit element is under the pointer or focused, from its hover and focus events. */
export function usePointedOrFocused(): { active: boolean; props: { onHoverChange(on: boolean): void; onFocusChange(on: boolean): void } } {
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  return { active: hovered || focused, props: { onHoverChange: setHovered, onFocusChange: setFocused } };
}

/**
 * Closes an open tooltip when the page is hidden or loses the focus (the window hidden by its
 * shortcut, minimised, or another window taking the keyboard): shown again, it starts without it.
 */
function useClosedWhenPageHidden(isOpen: boolean, close: () => void): void {
  const closeNow = useRef(close);
  closeNow.current = close;
  useEffect(() => {
    if (!isOpen) return;
    const onHidden = () => {
      if (document.visibilityState === 'hidden') closeNow.current();
    };
    const onBlur = () => closeNow.current();
    document.addEventListener('visibilitychange', onHidden);
    window.addEventListener('blur', onBlur);
    return () => {
      document.removeEventListener('visibilitychange', onHidden);
      window.removeEventListener('blur', onBlur);
    };
  }, [isOpen]);
}

/**
 * A tooltip its owner opens on hover after the usual delay, for elements the kit's trigger cannot
 * wrap. The owner calls `leave` when the pointer leaves and when it presses (a click or a drag's start).
 */
export function useHoverTip(): { isOpen: boolean; enter(): void; leave(): void } {
  const [isOpen, setOpen] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const leave = () => {
    clearTimeout(timer.current);
    setOpen(false);
  };
  useClosedWhenPageHidden(isOpen, leave);
  return {
    isOpen,
    enter() {
      clearTimeout(timer.current);
      // Not into a window hidden meanwhile.
      timer.current = setTimeout(() => setOpen(document.visibilityState === 'visible'), OPEN_DELAY_MS);
    },
    leave,
  };
}

interface AnchoredTipProps {
  label: string;
  /** The element the tooltip points at, for elements the kit's trigger cannot wrap. */
  anchor: RefObject<Element | null>;
  isOpen: boolean;
}

const GAP = 4;

/** A tooltip opened by its owner (tiles open theirs on hover), with the same look as Tip, above its anchor. */
export function AnchoredTip({ label, anchor, isOpen }: AnchoredTipProps) {
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const tip = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const target = anchor.current;
    const box = tip.current;
    if (!isOpen || !target || !box) return;
    const a = target.getBoundingClientRect();
    const b = box.getBoundingClientRect();
    const left = Math.min(Math.max(GAP, a.left + a.width / 2 - b.width / 2), window.innerWidth - b.width - GAP);
    const above = a.top - b.height - GAP;
    setPlace({ left, top: above >= GAP ? above : a.bottom + GAP });
  }, [anchor, isOpen, label]);

  if (!isOpen || !label) return null;
  return createPortal(
    // A visual echo of what the anchor's owner tells assistive technology by itself.
    <div
      ref={tip}
      className="tip"
      role="tooltip"
      aria-hidden="true"
      style={{ position: 'fixed', left: place?.left ?? 0, top: place?.top ?? 0, visibility: place ? 'visible' : 'hidden' }}
    >
      {label}
    </div>,
    // Inside the overlay, where the theme's tokens are.
    anchor.current?.closest('.overlay') ?? document.body,
  );
}
