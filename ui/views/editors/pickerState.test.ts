import { describe, expect, it } from 'vitest';
import { enterCode, pickerFromColor, setHsv, syncFromOutside, typeCode } from './pickerState';

describe('colour picker state', () => {
  it('keeps its hue when saturation drops to zero and the owner echoes the grey back', () => {
    const step = setHsv({ h: 200, s: 0, v: 0.5 }, '#ff0000');
    expect(step.report).toBe('#808080');
    const echoed = syncFromOutside(step.state, '#808080');
    expect(echoed.hsv.h).toBe(200);
  });

  it('takes a new colour from outside and rewrites the code text', () => {
    const typed = typeCode(pickerFromColor('#efb504'), '#0').state;
    const synced = syncFromOutside(typed, '#007fdb');
    expect(synced.code).toBe('#007fdb');
    expect(synced.hsv.h).toBeCloseTo(205.0, 0);
  });

  it('reports nothing when the colour set equals the current one', () => {
    expect(setHsv({ h: 0, s: 1, v: 1 }, '#ff0000').report).toBeNull();
  });

  it.each([
    ['#abc', null, '#aabbcc'],
    ['#12345', null, null],
    ['#12345g', null, null],
    ['#00ff00', '#00ff00', '#00ff00'],
  ])('typing %j reports %j, then Enter reports %j', (text, typed, entered) => {
    const step = typeCode(pickerFromColor('#efb504'), text);
    expect(step.report).toBe(typed);
    expect(enterCode(step.state).report).toBe(entered);
  });
});
