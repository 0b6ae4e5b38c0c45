import { describe, expect, it } from 'vitest';
import { TEST_INDEX, testItems, testSettings } from '../editors/testCatalog';
import { rowDetail } from './rowDetail';

describe('row detail line', () => {
  it.each([
    ['an NPC with its advised zaap', 3, {}, '[4,-16] · zaap Cité d’Astrub'],
    ['an NPC with a chosen zaap', 3, { zaapFor: { '3': { x: -2, y: 0 } } }, '[4,-16] · zaap Village'],
    ['a corrected NPC', 3, { fixes: { '3': { x: -25, y: -35 } } }, '[-25,-35] · zaap Bonta'],
    ['an NPC without position', 1, {}, ''],
  ])('%s', (_name, id, changes, detail) => {
    const settings = testSettings(changes);
    expect(rowDetail(testItems(settings).byId.get(id)!, settings, TEST_INDEX, 'fr')).toBe(detail);
  });
});
