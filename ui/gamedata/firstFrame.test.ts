import { describe, expect, test } from 'vitest';
import { settingsWith } from '../settings/testing/fixtures';
import { buildItems, copyText } from '../travel';
import { BROWSER_WORLD } from '../views/editors/browserWorld';
import { buildIndex, startIndexBuild } from './catalogIndex';
import { firstFrameKey, firstFrameKeyFor, makeFirstFrame, readFirstFrame } from './firstFrame';

const whole = buildIndex(BROWSER_WORLD);
/** Through JSON, as stored beside the catalog and read back at the next start. */
const stored = (value: unknown): unknown => JSON.parse(JSON.stringify(value));

describe('makeFirstFrame', () => {
  test('holds the NPCs asked for and every zaap and zone, and draws the same favourites, corrections and zaap choices', () => {
    const settings = settingsWith({
      profiles: [{ id: 'p1', name: 'Un', favorites: [104, 102, 'own-1'] }, { id: 'p2', name: 'Deux', favorites: [101] }],
      profile: 'p1',
      customs: [{ id: 'own-1', kind: 'position', name: 'Chez moi', x: 7, y: -3, icon: 'anvil', color: '#efb504', zaap: null }],
      fixes: { 103: { x: 3, y: -15 } },
      zaapFor: { 102: { x: -1, y: 2 } },
    });
    const ids = new Set([104, 102, 101, 103]);
    const frame = stored(makeFirstFrame(whole, ids));
    const read = readFirstFrame(frame, ids)!;
    expect(read.catalog.npcs.map((npc) => npc.id)).toEqual([101, 102, 103, 104].filter((id) => ids.has(id)).sort((a, b) => a - b));
    expect(read.catalog).toMatchObject({ version: BROWSER_WORLD.version, zaaps: BROWSER_WORLD.zaaps, subAreas: BROWSER_WORLD.subAreas, areas: BROWSER_WORLD.areas });

    // What each named item copies, from the first frame's index and from the whole one.
    const fromFrame = buildItems(startIndexBuild(read.catalog).first(ids), settings, 'fr');
    const fromWhole = buildItems(whole, settings, 'fr');
    const lines = (items: typeof fromWhole) =>
      [...ids, 'own-1'].map((id) => {
        const item = items.byId.get(id)!;
        return [item.name, ...item.positions.map((place) => copyText(item, 'go', settings, place))];
      });
    expect(lines(fromFrame)).toEqual(lines(fromWhole));
  });

  test('from a first index, gives nothing while one of the NPCs asked for is not indexed yet', () => {
    const first = startIndexBuild(BROWSER_WORLD).first(new Set([102]));
    expect(makeFirstFrame(first, new Set([102]))).not.toBeNull();
    expect(makeFirstFrame(first, new Set([102, 104]))).toBeNull();
    // The key, asked at every change of the settings, says the same without making the first frame.
    expect(firstFrameKeyFor(first, new Set([102]))).toBe(firstFrameKey(BROWSER_WORLD.version, new Set([102])));
    expect(firstFrameKeyFor(first, new Set([102, 104]))).toBeNull();
    expect(firstFrameKeyFor(whole, new Set([102, 999_999]))).toBe(firstFrameKey(BROWSER_WORLD.version, new Set([999_999, 102])));
  });

  test('from the whole index, names an NPC the catalog does not know, so the next start still trusts it', () => {
    const ids = new Set([103, 999_999]);
    const frame = makeFirstFrame(whole, ids)!;
    expect(frame.npcIds).toEqual([103, 999_999]);
    expect(frame.catalog.npcs.map((npc) => npc.id)).toEqual([103]);
    expect(readFirstFrame(stored(frame), ids)?.key).toBe(firstFrameKey(BROWSER_WORLD.version, ids));
  });
});

describe('readFirstFrame', () => {
  const good = stored(makeFirstFrame(whole, new Set([102, 103])));
  const alter = (change: (frame: Record<string, unknown>) => void): unknown => {
    const frame = stored(good) as Record<string, unknown>;
    change(frame);
    return frame;
  };

  test.each<[string, unknown, number[]]>([
    ['nothing stored', null, [102]],
    ['a list', [good], [102]],
    ['another format', alter((frame) => (frame.format = 2)), [102]],
    ['no list of NPCs', alter((frame) => delete frame.npcIds), [102]],
    ['an NPC number written as text', alter((frame) => (frame.npcIds = ['102', 103])), [102]],
    ['settings that name an NPC it was not made for', good, [102, 104]],
    ['a catalog that does not read as one', alter((frame) => ((frame.catalog as Record<string, unknown>).zaaps = 'none')), [102]],
    ['no catalog', alter((frame) => delete frame.catalog), [102]],
  ])('refuses %s', (_case, value, ids) => {
    expect(readFirstFrame(value, new Set(ids))).toBeNull();
  });

  test('takes a first frame made for more NPCs than the settings name now, keyed by what it holds', () => {
    const read = readFirstFrame(good, new Set([103]));
    expect(read?.catalog.npcs.map((npc) => npc.id)).toEqual([102, 103]);
    expect(read?.key).toBe(firstFrameKey(BROWSER_WORLD.version, new Set([103, 102])));
    expect(read?.key).not.toBe(firstFrameKey(BROWSER_WORLD.version, new Set([103])));
  });
});
