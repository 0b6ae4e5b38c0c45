import { useLayoutEffect, useRef, useState, type ReactElement, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { Tooltip, TooltipTrigger } from 'react-aria-components';

const OPEN_DELAY_MS = 600;

interface TipProps {
  /** The tooltip text; no tooltip when empty. */
  label: ReactNode;
  /** A focusable kit element (Button, ToggleButton...). */
  children: ReactElement;
  placement?: 'top' | 'bottom' | 'start' | 'end';
}

/** Our one tooltip look and timing over the kit's tooltip. */
export function Tip({ label, children, placement = 'bottom' }: TipProps) {
  if (label === '' || label === null || label === undefined) return children;
  return (
    <TooltipTrigger delay={OPEN_DELAY_MS} closeDelay={0}>
      {children}
      <Tooltip className="tip" placement={placement} offset={4}>
        {label}
      </Tooltip>
    </TooltipTrigger>
  );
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
    <div
      ref={tip}
      className="tip"
      role="tooltip"
      style={{ position: 'fixed', left: place?.left ?? 0, top: place?.top ?? 0, visibility: place ? 'visible' : 'hidden' }}
    >
      {label}
    </div>,
    // Inside the overlay, where the theme's tokens are.
    anchor.current?.closest('.overlay') ?? document.body,
  );
}
