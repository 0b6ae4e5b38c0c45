import { describe, expect, it } from 'vitest';
import type { Draft } from '../overlay/sheetState';
import {
  commitAntiLag,
  correctionKeys,
  escapeInSheet,
  hasItemZaapChoices,
  opacityFill,
  opacityPercent,
  sheetLayout,
  sheetTitleKey,
} from './sheetModel';
import { pressConfirm } from './confirmDelete';

const positionDraft = (id: string | null): Draft => ({
  kind: 'position', id, name: '', coords: '', icon: 'flag', color: '#efb504', zaap: null, useZaap: true,
});
const fixDraft: Draft = { kind: 'fix', id: null, query: '', coords: '', zaap: null, useZaap: true };

describe('sheet title', () => {
  it.each([
    [null, 'settings'],
    [positionDraft(null), 'newPosition'],
    [positionDraft('c1'), 'editPosition'],
    [fixDraft, 'fixAnNpc'],
  ] as const)('draft %j is titled %s', (draft, key) => {
    expect(sheetTitleKey(draft)).toBe(key);
  });
});

describe('Escape in the sheet', () => {
  it.each([
    [{ section: null, draft: null }, 'none'],
    [{ section: 'look', draft: null }, 'close'],
    [{ section: 'positions', draft: fixDraft }, 'dropDraft'],
  ] as const)('%j → %s', (sheet, action) => {
    expect(escapeInSheet(sheet)).toBe(action);
  });
});

describe('sheet layout', () => {
  it.each([
    [240, 400, { showsTabText: false, hidesHints: false }],
    [250, 301, { showsTabText: true, hidesHints: false }],
    [320, 300, { showsTabText: true, hidesHints: true }],
  ])('%d x %d → %j', (width, height, layout) => {
    expect(sheetLayout(width, height)).toEqual(layout);
  });
});

describe('opacity slider', () => {
  it.each([
    [1, 100, 100],
    [0.3, 30, 0],
    [0.65, 65, 50],
    [0.304, 30, 0],
  ])('opacity %d shows %d with the fill at %d %%', (opacity, percent, fill) => {
    expect(opacityPercent(opacity)).toBe(percent);
    expect(opacityFill(opacityPercent(opacity))).toBeCloseTo(fill, 6);
  });
});

describe('anti-lag entry', () => {
  it.each([
    [3, 2, 3],
    [0, 2, 1],
    [9, 2, 5],
    [2.6, 2, 3],
    [-4, 3, 1],
    [Number.NaN, 4, 4],
  ])('committing %d (current %d) gives %d', (typed, current, expected) => {
    expect(commitAntiLag(typed, current)).toBe(expected);
  });
});

describe('corrections list order', () => {
  it('lists fixes by numeric id, then zaap-only NPCs by numeric id, others in stored order', () => {
    const fixes = { '120': {}, '9': {}, abc: {}, '15': {} };
    const zaapFor = { '15': {}, '3': {}, '100': {}, zz: {} };
    expect(correctionKeys(fixes, zaapFor)).toEqual(['9', '15', '120', 'abc', '3', '100', 'zz']);
  });

  it('is empty without fixes or zaap choices', () => {
    expect(correctionKeys({}, {})).toEqual([]);
  });
});

describe('reset of zaap choices', () => {
  it.each([
    [{}, [], false],
    [{ c1: true }, ['c1'], false],
    [{ c1: false, '42': true }, ['c1'], true],
    [{ 'zaap-7': false }, [], true],
  ])('zaapOn %j with customs %j → %s', (zaapOn, customs, shown) => {
    expect(hasItemZaapChoices(zaapOn, customs)).toBe(shown);
  });
});

describe('two-click delete', () => {
  it.each([
    ['first click arms', null, 1000, { runs: false, armedAt: 1000 }],
    ['second click within the window runs', 1000, 3499, { runs: true, armedAt: null }],
    ['a click once the window is over arms again', 1000, 3500, { runs: false, armedAt: 3500 }],
  ])('%s', (_name, armedAt, now, expected) => {
    expect(pressConfirm(armedAt, now)).toEqual(expected);
  });
});
