import { describe, expect, it } from 'vitest';

import { median, percentile } from './stats';

const hundred = Array.from({ length: 100 }, (_, i) => 100 - i); // 100 … 1, unsorted on purpose

describe('bench statistics', () => {
  it.each([
    { values: [3, 1, 2], expected: 2 },
    { values: [4, 1, 3, 2], expected: 2.5 },
    { values: [7], expected: 7 },
    { values: [5, 5, 1, 9], expected: 5 },
  ])('the median of $values is $expected', ({ values, expected }) => {
    expect(median(values)).toBe(expected);
  });

  it.each([
    { p: 0.99, expected: 99 },
    { p: 0.5, expected: 50 },
    { p: 1, expected: 100 },
    { p: 0, expected: 1 },
  ])('the p$p of 1…100 is $expected', ({ p, expected }) => {
    expect(percentile(hundred, p)).toBe(expected);
  });

  it('no values give no figure rather than a made-up one', () => {
    expect(median([])).toBeNaN();
    expect(percentile([], 0.99)).toBeNaN();
  });

  it('leaves the caller’s array in its order', () => {
    const values = [3, 1, 2];
    median(values);
    percentile(values, 0.5);
    expect(values).toEqual([3, 1, 2]);
  });
});
