import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import {
  hexToHsv,
  hsvToHex,
  pointToSaturationValue,
  readCodeOnChange,
  readCodeOnEnter,
  readColorCode,
  stepSaturationValue,
} from './colorMath';

describe('readColorCode', () => {
  it.each([
    ['#efb504', '#efb504'],
    ['  EFB504 ', '#efb504'],
    ['#abc', '#aabbcc'],
    ['ABC', '#aabbcc'],
    ['##abc', null],
    ['#12345g', null],
    ['#12345', null],
    ['#abcd', null],
    ['', null],
    ['blue', null],
  ])('%j reads as %j', (text, expected) => {
    expect(readColorCode(text)).toBe(expected);
  });
});

describe('colour code field', () => {
  it.each([
    // text, reported on change, error shown, reported on Enter
    ['#abc', null, false, '#aabbcc'],
    ['#aabbcc', '#aabbcc', false, '#aabbcc'],
    [' #AABBCC ', '#aabbcc', false, '#aabbcc'],
    ['#12345g', null, true, null],
    ['#12345', null, false, null],
    ['#1234567', null, true, null],
    ['', null, false, null],
  ])('%j: change reports %j, error %j, Enter reports %j', (text, onChange, error, onEnter) => {
    expect(readCodeOnChange(text)).toEqual({ report: onChange, showsError: error });
    expect(readCodeOnEnter(text)).toBe(onEnter);
  });
});

describe('HSV conversions', () => {
  it.each([
    ['#ff0000', { h: 0, s: 1, v: 1 }],
    ['#00ff00', { h: 120, s: 1, v: 1 }],
    ['#0000ff', { h: 240, s: 1, v: 1 }],
    ['#ff00ff', { h: 300, s: 1, v: 1 }],
    ['#000000', { h: 0, s: 0, v: 0 }],
    ['#808080', { h: 0, s: 0, v: 128 / 255 }],
    ['#ffffff', { h: 0, s: 0, v: 1 }],
  ])('%s is %j', (hex, hsv) => {
    const got = hexToHsv(hex);
    expect(got.h).toBeCloseTo(hsv.h, 6);
    expect(got.s).toBeCloseTo(hsv.s, 6);
    expect(got.v).toBeCloseTo(hsv.v, 6);
  });

  it.each([
    [{ h: 0, s: 1, v: 1 }, '#ff0000'],
    [{ h: 60, s: 1, v: 1 }, '#ffff00'],
    [{ h: 359.9, s: 1, v: 1 }, '#ff0000'],
    [{ h: 360, s: 1, v: 1 }, '#ff0000'],
    [{ h: 200, s: 0, v: 0.5 }, '#808080'],
    [{ h: 200, s: 1, v: 0 }, '#000000'],
  ])('%j is %s', (hsv, hex) => {
    expect(hsvToHex(hsv)).toBe(hex);
  });

  it('round-trips every colour code', () => {
    const hexColor = fc
      .tuple(fc.integer({ min: 0, max: 255 }), fc.integer({ min: 0, max: 255 }), fc.integer({ min: 0, max: 255 }))
      .map(([r, g, b]) => `#${[r, g, b].map((c) => c.toString(16).padStart(2, '0')).join('')}`);
    fc.assert(fc.property(hexColor, (hex) => hsvToHex(hexToHsv(hex)) === hex));
  });
});

describe('saturation and brightness area', () => {
  it.each([
    [0, 0, { s: 0, v: 1 }],
    [100, 64, { s: 1, v: 0 }],
    [50, 16, { s: 0.5, v: 0.75 }],
    [-20, 90, { s: 0, v: 0 }],
    [140, -5, { s: 1, v: 1 }],
  ])('a pointer at %d,%d on a 100 x 64 area gives %j', (x, y, expected) => {
    expect(pointToSaturationValue(x, y, 100, 64)).toEqual(expected);
  });

  it.each([
    ['ArrowRight', false, { s: 0.52, v: 0.5 }],
    ['ArrowLeft', true, { s: 0.4, v: 0.5 }],
    ['ArrowUp', false, { s: 0.5, v: 0.52 }],
    ['ArrowDown', true, { s: 0.5, v: 0.4 }],
  ])('%s (shift %s) from the middle gives %j', (key, shift, expected) => {
    expect(stepSaturationValue({ s: 0.5, v: 0.5 }, key, shift)).toEqual(expected);
  });

  it('ignores other keys', () => {
    expect(stepSaturationValue({ s: 0.5, v: 0.5 }, 'Enter', false)).toBeNull();
  });

  it('Shift+Right held raises the saturation by tenths and stops at 1', () => {
    const seen: number[] = [];
    let current = { s: 0.35, v: 0.5 };
    for (let press = 0; press < 10; press += 1) {
      current = stepSaturationValue(current, 'ArrowRight', true) ?? current;
      seen.push(current.s);
    }
    expect(seen).toEqual([0.45, 0.55, 0.65, 0.75, 0.85, 0.95, 1, 1, 1, 1]);
  });
});
