import { describe, expect, test } from 'vitest';
import { buildIndex } from '../gamedata/catalogIndex';
import { messagesFor } from '../settings/messages';
import { editorPreview, editorZaapChoices, settingsRoutePreview, type EditorTarget } from './editorTexts';
import { buildItems, type ListItem } from './items';
import { catalog, settingsWith, WORLD_INDEX } from './testing/fixture';

const fr = messagesFor('fr');
const items = buildItems(WORLD_INDEX, settingsWith(), 'fr');
const OWN_POSITION: EditorTarget = { kind: 'position' };
const correctionOf = (id: number): EditorTarget => ({ kind: 'correction', origin: (items.byId.get(id) as ListItem).origin });

describe('the editor zaap chooser', () => {
  test('for an own position: the advice, the main world by distance, then the other worlds by name', () => {
    const choices = editorZaapChoices(WORLD_INDEX, OWN_POSITION, { x: 4, y: -16 }, 'fr', fr);
    expect(choices.auto).toEqual({ value: 'auto', label: 'Conseillé : Cité d’Astrub' });
    expect(choices.sections).toEqual([
      {
        title: null,
        options: [
          { value: '5,-18', zaap: { x: 5, y: -18 }, label: 'Cité d’Astrub [5,-18]', description: '3 cartes' },
          { value: '7,-4', zaap: { x: 7, y: -4 }, label: 'Port de Madrestam [7,-4]', description: '15 cartes' },
          { value: '-2,0', zaap: { x: -2, y: 0 }, label: 'Forêt d’Amakna [-2,0]', description: '22 cartes' },
        ],
      },
      {
        title: 'Frigost',
        options: [
          { value: '-78,-41', zaap: { x: -78, y: -41 }, label: 'Village enseveli [-78,-41]', description: '107 cartes' },
        ],
      },
    ]);
  });

  test('for a correction: the NPC’s own world map first, advised within it', () => {
    const choices = editorZaapChoices(WORLD_INDEX, correctionOf(121), { x: -70, y: -40 }, 'en', messagesFor('en'));
    expect(choices.auto.label).toBe('Advised: Buried Village');
    expect(choices.sections.map((section) => section.title)).toEqual([null, 'Amakna']);
    expect(choices.sections[0].options.map((option) => option.value)).toEqual(['-78,-41']);
    expect(choices.sections[1].options.map((option) => option.value)).toEqual(['5,-18', '-2,0', '7,-4']);
  });

  test('a correction ignores the old sub-area’s own zaap', () => {
    const choices = editorZaapChoices(WORLD_INDEX, correctionOf(7), { x: 7, y: -6 }, 'fr', fr);
    expect(choices.auto.label).toBe('Conseillé : Port de Madrestam');
  });

  test('without zaaps there is nothing advised and nothing to choose', () => {
    const choices = editorZaapChoices(buildIndex(catalog({})), OWN_POSITION, { x: 0, y: 0 }, 'fr', fr);
    expect(choices.auto.label).toBe('Conseillé : aucun zaap');
    expect(choices.sections.flatMap((section) => section.options)).toEqual([]);
  });
});

describe('the editor preview', () => {
  test.each([
    ['the advised zaap', { coords: '4,-16', zaap: null, useZaap: true }, 'Copiera /zaap 5,-18;/zaap 5,-18;/travel 4,-16'],
    ['the chosen zaap', { coords: '[4; -16]', zaap: { x: 7, y: -4 }, useZaap: true }, 'Copiera /zaap 7,-4;/zaap 7,-4;/travel 4,-16'],
    ['the zaap switched off', { coords: '4 -16', zaap: null, useZaap: false }, 'Copiera /travel 4,-16'],
    ['unreadable coordinates', { coords: '4,,-16', zaap: null, useZaap: true }, 'Indique des coordonnées pour voir la commande copiée.'],
    ['empty coordinates', { coords: '', zaap: { x: 7, y: -4 }, useZaap: true }, 'Indique des coordonnées pour voir la commande copiée.'],
  ])('with %s', (_, draft, expected) => {
    expect(editorPreview(WORLD_INDEX, OWN_POSITION, draft, 2, fr)).toBe(expected);
  });

  test('a correction previews the zaap advised within the NPC’s world', () => {
    const draft = { coords: '-70,-40', zaap: null, useZaap: true };
    expect(editorPreview(WORLD_INDEX, correctionOf(121), draft, 1, fr)).toBe('Copiera /zaap -78,-41;/travel -70,-40');
  });
});

describe('the settings sheet route preview', () => {
  test.each([
    [true, 2, '/zaap 5,-18;/zaap 5,-18;/travel 4,-16'],
    [true, 1, '/zaap 5,-18;/travel 4,-16'],
    [false, 5, '/travel 4,-16'],
  ])('zaap default %s, anti-lag %i', (zaapDefault, antiLag, expected) => {
    expect(settingsRoutePreview({ zaapDefault, antiLag })).toBe(expected);
  });
});
