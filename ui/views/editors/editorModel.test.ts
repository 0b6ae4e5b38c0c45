import { describe, expect, it } from 'vitest';
import { messagesFor } from '../../settings/messages';
import { newFixDraft, newPositionDraft } from './draft';
import { editorView, originDetail } from './editorModel';
import { testItems, testSettings } from './testCatalog';

const t = messagesFor('fr');
const settings = testSettings();
const catalog = testItems(settings);
const context = { settings, catalog, t };

describe('position editor view', () => {
  it('without coordinates there is no advice, no zaap list and no preview', () => {
    const view = editorView({ ...newPositionDraft(settings), coords: '4,' }, context);
    expect(view).toMatchObject({ coordinates: null, advised: null, effectiveZaap: null, zaapSections: [], preview: null });
  });

  it('with coordinates: advice, the main world map by distance, then the other world map under its name', () => {
    const view = editorView({ ...newPositionDraft(settings), coords: '4,-18' }, context);
    expect(view.advised).toEqual({ x: 5, y: -18 });
    expect(view.preview).toBe('/zaap 5,-18;/zaap 5,-18;/travel 4,-18');
    expect(view.zaapSections.map((section) => [section.title, section.options.map((option) => [option.value, option.label, option.description])])).toEqual([
      [null, [
        ['auto', 'Conseillé : Cité d’Astrub', ''],
        ['5,-18', 'Cité d’Astrub [5,-18]', '1 cartes'],
        ['-2,0', 'Village [-2,0]', '24 cartes'],
        ['-26,-36', 'Bonta [-26,-36]', '48 cartes'],
      ]],
      ['Île de Frigost', [['-78,-41', 'Frigost [-78,-41]', '105 cartes']]],
    ]);
  });

  it.each([
    ['a chosen zaap', { zaap: { x: -2, y: 0 }, useZaap: true }, '/zaap -2,0;/zaap -2,0;/travel 4,-18'],
    ['the zaap switched off', { zaap: null, useZaap: false }, '/travel 4,-18'],
  ])('the preview follows %s', (_name, changes, preview) => {
    expect(editorView({ ...newPositionDraft(settings), coords: '4,-18', ...changes }, context).preview).toBe(preview);
  });
});

describe('correction editor view', () => {
  it('has no NPC, no place controls and no preview until one is picked, whatever the coordinates', () => {
    expect(editorView({ ...newFixDraft(), coords: '1,1' }, context)).toMatchObject({ npc: null, showsPlace: false, preview: null });
  });

  it('advises from the NPC origin for the typed coordinates', () => {
    const view = editorView({ ...newFixDraft(), id: 2, coords: '-20,-30' }, context);
    expect(view.npc?.name).toBe('Trois Lieux');
    expect(view.advised).toEqual({ x: -26, y: -36 });
    expect(view.effectiveZaap).toEqual({ x: -26, y: -36 });
  });

  it.each([
    [2, 'Origine [4,-16]'],
    [1, 'Origine inconnue'],
  ])('NPC %d shows %j', (id, detail) => {
    expect(originDetail(catalog.byId.get(id)!, t)).toBe(detail);
  });
});
