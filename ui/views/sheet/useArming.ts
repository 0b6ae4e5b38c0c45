import { useEffect, useState } from 'react';
import { ARM_WINDOW_MS, pressConfirm } from './confirmDelete';

/** A destructive button's two presses: the first arms it for a while, a press while armed runs the action. */
export function useArming(action: () => void): { armed: boolean; press(): void } {
  const [armedAt, setArmedAt] = useState<number | null>(null);

  useEffect(() => {
    if (armedAt === null) return;
    const timer = window.setTimeout(() => setArmedAt(null), ARM_WINDOW_MS - (Date.now() - armedAt));
    return () => window.clearTimeout(timer);
  }, [armedAt]);

  return {
    armed: armedAt !== null,
    press() {
      const press = pressConfirm(armedAt, Date.now());
      setArmedAt(press.armedAt);
      if (press.runs) action();
    },
  };
}
