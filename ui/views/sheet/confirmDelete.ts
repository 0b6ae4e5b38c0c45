/** How long a destructive button stays armed after its first click. */
export const ARM_WINDOW_MS = 2500;

export interface ConfirmPress {
  /** Whether this click runs the action. */
  runs: boolean;
  /** When the button is armed from now on (null when disarmed). */
  armedAt: number | null;
}

/**
 * A first click arms; a second click within the window runs the action. The window counts from
 * the arming click only, so clicks in between never extend it.
 */
export function pressConfirm(armedAt: number | null, now: number): ConfirmPress {
  if (armedAt !== null && now - armedAt < ARM_WINDOW_MS) return { runs: true, armedAt: null };
  return { runs: false, armedAt: now };
}
