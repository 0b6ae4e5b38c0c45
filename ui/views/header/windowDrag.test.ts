// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import { isDragSurface } from './windowDrag';

// The launcher's bar with the profile switcher open: the panel sits inside the bar in the document.
const BAR = `
  <div id="outside"><span id="outside-text">x</span></div>
  <header class="pbar" id="bar">
    <span class="launcher__grip" id="grip"><svg id="grip-svg"><circle id="grip-dot"></circle></svg></span>
    <label class="launcher__prompt" id="prompt"><input id="field" /></label>
    <div class="pbar__title" id="title">PNJ</div>
    <div class="pbar__buttons" id="buttons">
      <div class="pchip-root" id="chip">
        <button id="profile"><svg id="profile-icon"></svg></button>
        <div class="pswitch" role="dialog" id="panel">
          <div class="plist" id="list">
            <div class="plist__foot" id="foot"><span id="foot-gap"></span></div>
          </div>
        </div>
      </div>
      <span class="pbar__sep" id="sep"></span>
      <span role="button" id="role-button"><b id="role-button-text">x</b></span>
      <a href="#" id="link">x</a>
    </div>
  </header>`;

describe('isDragSurface', () => {
  document.body.innerHTML = BAR;
  const bar = document.getElementById('bar')!;

  test.each([
    ['the bar itself', 'bar', true],
    ['the title', 'title', true],
    ['a dot of the grip', 'grip-dot', true],
    ['the free space around the buttons', 'buttons', true],
    ['the separator', 'sep', true],
    ['the search field', 'field', false],
    ['the label around the search field', 'prompt', false],
    ['the icon inside a button', 'profile-icon', false],
    ['text inside an element with the role "button"', 'role-button-text', false],
    ['a link', 'link', false],
    ['the open switcher panel (its scroll bar)', 'panel', false],
    ['an empty area inside the panel', 'foot-gap', false],
    ['an element outside the bar', 'outside-text', false],
  ])('%s: %s', (_case, id, expected) => {
    expect(isDragSurface(document.getElementById(id), bar)).toBe(expected);
  });

  test('no target is no drag', () => {
    expect(isDragSurface(null, bar)).toBe(false);
  });
});
