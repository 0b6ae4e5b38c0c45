import { describe, expect, test } from 'vitest';
import { placeTones } from './placeTones';

describe('placeTones', () => {
  test.each([
    // colour, light, shade, line
    ['#efb504', '#f8de8e', '#836402', '#3a2904'],
    ['#000000', '#8c8c8c', '#000000', '#979797'],
    ['#ffffff', '#ffffff', '#8c8c8c', '#3d3631'],
    ['#650404', '#ba8e8e', '#380202', '#b69898'],
  ])('%s gives light %s, shade %s and line %s', (color, light, shade, line) => {
    expect(placeTones(color)).toEqual({ light, base: color, shade, line });
  });

  test('the line turns pale below luminance 0.2 and dark above it', () => {
    expect(placeTones('#343434').line).toBe('#18120d');
    expect(placeTones('#323232').line).toBe('#a6a6a6');
  });

  test.each(['blue', '#abc', '', '#12345g'])('an unreadable colour %j is drawn in amber', (color) => {
    expect(placeTones(color).base).toBe('#efb504');
  });
});
