// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import { stopAfterPageEdge } from './focusCycle';

// A page with a field and two buttons as its stops, a layer (not a stop) holding the second button,
// and a menu entry (not a stop) after everything, as a portalled menu stands.
function page() {
  document.body.innerHTML = `
    <input id="field">
    <div id="layer" tabindex="-1"><button id="settings"></button></div>
    <button id="close"></button>
    <div id="entry" role="menuitem" tabindex="-1"></div>`;
  const byId = (id: string) => document.getElementById(id)!;
  return { byId, stops: ['field', 'settings', 'close'].map(byId) };
}

describe('stopAfterPageEdge', () => {
  test.each<[string, string | null, boolean, string | null]>([
    ['from nothing focused, Tab starts at the first stop', null, false, 'field'],
    ['from nothing focused, Shift+Tab starts at the last stop', null, true, 'close'],
    ['past the last stop, Tab goes round to the first', 'close', false, 'field'],
    ['before the first stop, Shift+Tab goes round to the last', 'field', true, 'close'],
    ['between stops, Tab is the browser’s own', 'field', false, null],
    ['between stops, Shift+Tab is the browser’s own', 'close', true, null],
    ['from a layer holding a stop, Tab is the browser’s own', 'layer', false, null],
    ['from a menu entry after every stop, Tab goes round to the first', 'entry', false, 'field'],
    ['from a menu entry after every stop, Shift+Tab is the browser’s own', 'entry', true, null],
  ])('%s', (_, active, backwards, expected) => {
    const { byId, stops } = page();
    const target = stopAfterPageEdge(stops, active === null ? null : byId(active), backwards);
    expect(target?.id ?? null).toBe(expected);
  });

  test('a page without stops leaves Tab alone', () => {
    expect(stopAfterPageEdge([], null, false)).toBeNull();
  });
});
