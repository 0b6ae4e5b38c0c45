import { hexToHsv, hsvToHex, readCodeOnChange, readCodeOnEnter, type Hsv } from './colorMath';

/**
 * The colour picker's own memory. It keeps the hue, saturation and value it last set so the hue
 * survives at zero saturation or value, which a round trip through the colour code would lose.
 */
export interface PickerState {
  hsv: Hsv;
  code: string;
  lastSeen: string;
}

export interface PickerStep {
  state: PickerState;
  /** The colour to hand to the owner, or null when nothing changes for it. */
  report: string | null;
}

export function pickerFromColor(color: string): PickerState {
  return { hsv: hexToHsv(color), code: color, lastSeen: color };
}

/** A colour given from outside (a swatch, a new draft) is taken only when it is new to the picker. */
export function syncFromOutside(state: PickerState, color: string): PickerState {
  return color === state.lastSeen ? state : pickerFromColor(color);
}

export function setHsv(hsv: Hsv, current: string): PickerStep {
  const color = hsvToHex(hsv);
  return {
    state: { hsv, code: color, lastSeen: color },
    report: color === current ? null : color,
  };
}

export function typeCode(state: PickerState, text: string): PickerStep & { showsError: boolean } {
  const reading = readCodeOnChange(text);
  return { state: { ...state, code: text }, report: reading.report, showsError: reading.showsError };
}

export function enterCode(state: PickerState): PickerStep {
  return { state, report: readCodeOnEnter(state.code) };
}
