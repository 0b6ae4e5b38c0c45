import { describe, expect, it } from 'vitest';
import { defaultSettings, type Settings } from '../../settings/document';
import type { ListItem } from '../overlay/model';
import {
  canSave,
  coordinatesError,
  draftForItem,
  newFixDraft,
  newPositionDraft,
  withName,
  withPickedNpc,
  withoutNpc,
  withZaapChoice,
  zaapChoiceValue,
} from './draft';

const base = defaultSettings('fr');
const settings = (changes: Partial<Settings>): Settings => ({ ...base, ...changes });

const npc = (id: number, positions: { x: number; y: number }[]): ListItem => ({
  id, kind: 'npc', name: `NPC ${id}`, icon: 'orb', color: '#efb504',
  positions: positions.map((p) => ({ ...p, zaap: null })), origin: null, searchKey: '',
});

const own: ListItem = {
  id: 'c1', kind: 'position', name: 'Atelier', icon: 'anvil', color: '#0ca239',
  positions: [{ x: 4, y: -18, zaap: { x: 5, y: -18 } }], origin: null, searchKey: '',
};

describe('drafts made by the add buttons', () => {
  it.each([true, false])('a new position follows the zaap default %s', (zaapDefault) => {
    expect(newPositionDraft(settings({ zaapDefault }))).toEqual({
      kind: 'position', id: null, name: '', coords: '', icon: 'flag', color: '#efb504', zaap: null, useZaap: zaapDefault,
    });
  });

  it('a new correction goes through the zaap', () => {
    expect(newFixDraft()).toEqual({ kind: 'fix', id: null, query: '', coords: '', zaap: null, useZaap: true });
  });
});

describe('editing drafts', () => {
  it('an own position carries its stored zaap and its own tick', () => {
    const stored = settings({
      customs: [{ id: 'c1', kind: 'position', name: 'Atelier', x: 4, y: -18, icon: 'anvil', color: '#0ca239', zaap: { x: 1, y: 1 } }],
      zaapOn: { c1: false },
    });
    expect(draftForItem(own, stored)).toEqual({
      kind: 'position', id: 'c1', name: 'Atelier', coords: '4,-18', icon: 'anvil', color: '#0ca239', zaap: { x: 1, y: 1 }, useZaap: false,
    });
  });

  it.each([
    ['with a position and a chosen zaap', npc(7, [{ x: -3, y: 12 }, { x: 0, y: 0 }]), { zaapFor: { '7': { x: 2, y: 2 } } }, '-3,12', { x: 2, y: 2 }, true],
    ['without a position, default off', npc(8, []), { zaapDefault: false }, '', null, false],
    ['with its own tick over the default', npc(9, [{ x: 1, y: 1 }]), { zaapOn: { '9': false } }, '1,1', null, false],
  ])('an NPC %s', (_name, item, changes, coords, zaap, useZaap) => {
    expect(draftForItem(item, settings(changes))).toEqual({ kind: 'fix', id: item.id, query: '', coords, zaap, useZaap });
  });

  it('a zaap item has no editor', () => {
    expect(draftForItem({ ...own, id: 'zaap-5', kind: 'zaap' }, base)).toBeNull();
  });
});

describe('name field', () => {
  it.each([
    ['Atelier', 'Atelier'],
    ['x'.repeat(45), 'x'.repeat(40)],
    // An emoji straddling the limit is dropped whole rather than cut in half.
    ['y'.repeat(39) + '😀', 'y'.repeat(39)],
  ])('typing %j keeps %j', (typed, kept) => {
    expect(withName(newPositionDraft(base), typed).name).toBe(kept);
  });
});

describe('NPC picker', () => {
  it('picking fills coordinates, the chosen zaap and the NPC tick', () => {
    const stored = settings({ zaapFor: { '7': { x: 2, y: 2 } }, zaapOn: { '7': false } });
    const picked = withPickedNpc({ ...newFixDraft(), query: 'bob' }, npc(7, [{ x: -3, y: 12 }]), stored);
    expect(picked).toEqual({ kind: 'fix', id: 7, query: 'bob', coords: '-3,12', zaap: { x: 2, y: 2 }, useZaap: false });
  });

  it('picking an NPC without position or choices leaves coordinates empty and follows the default', () => {
    const picked = withPickedNpc(newFixDraft(), npc(8, []), settings({ zaapDefault: false }));
    expect(picked).toMatchObject({ id: 8, coords: '', zaap: null, useZaap: false });
  });

  it('"Changer" forgets only the NPC', () => {
    const draft = { ...newFixDraft(), id: 7, query: 'bob', coords: '1,2', zaap: { x: 3, y: 3 }, useZaap: false };
    expect(withoutNpc(draft)).toEqual({ ...draft, id: null });
  });
});

describe('zaap selector', () => {
  const off = { ...newPositionDraft(base), zaap: { x: 1, y: 1 }, useZaap: false };

  it.each([
    ['auto', null],
    ['5,-18', { x: 5, y: -18 }],
  ])('choosing %j sets the zaap to %j and turns its use on', (value, zaap) => {
    expect(withZaapChoice(off, value)).toMatchObject({ zaap, useZaap: true });
  });

  it.each([
    [null, 'auto'],
    [{ x: -2, y: 0 }, '-2,0'],
  ])('zaap %j shows as %j', (zaap, value) => {
    expect(zaapChoiceValue({ ...off, zaap })).toBe(value);
  });
});

describe('save and the coordinates error', () => {
  it.each([
    ['position with coordinates', { ...newPositionDraft(base), coords: '4,-18' }, true],
    ['position without coordinates', newPositionDraft(base), false],
    ['position with unreadable coordinates', { ...newPositionDraft(base), coords: '4,' }, false],
    ['correction without an NPC', { ...newFixDraft(), coords: '4,-18' }, false],
    ['correction with an NPC', { ...newFixDraft(), id: 3, coords: '[4; -18]' }, true],
  ])('%s can save: %s', (_name, draft, expected) => {
    expect(canSave(draft)).toBe(expected);
  });

  it.each([
    ['', false],
    ['4,-18', false],
    ['4', true],
    ['a,b', true],
  ])('coordinates %j show the error: %s', (coords, shown) => {
    expect(coordinatesError(coords)).toBe(shown);
  });
});
