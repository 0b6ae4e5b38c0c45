// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LanguageProvider } from '../../settings/i18n';
import { ColorPicker } from './ColorPicker';

// The first render loads the whole component kit, which is slow on a shared machine.
vi.setConfig({ testTimeout: 30_000 });
afterEach(cleanup);

function Owner({ start, seen }: { start: string; seen: string[] }) {
  const [color, setColor] = useState(start);
  return (
    <LanguageProvider lang="fr">
      <ColorPicker
        color={color}
        onChange={(next) => {
          seen.push(next);
          setColor(next);
        }}
      />
    </LanguageProvider>
  );
}

function mount(start = '#efb504') {
  const seen: string[] = [];
  render(<Owner start={start} seen={seen} />);
  return {
    seen,
    area: screen.getByRole('slider', { name: 'Saturation et luminosité' }),
    code: screen.getByRole('textbox', { name: 'Code couleur' }) as HTMLInputElement,
  };
}

describe('colour picker', () => {
  it('#abc changes nothing until Enter, which sets #aabbcc', () => {
    const { seen, code } = mount();
    fireEvent.change(code, { target: { value: '#abc' } });
    expect(seen).toEqual([]);
    fireEvent.keyDown(code, { key: 'Enter' });
    expect(seen).toEqual(['#aabbcc']);
    expect(screen.getByRole('button', { name: 'Ambre' }).getAttribute('aria-pressed')).toBe('false');
  });

  it.each([
    ['#12345g', true],
    ['#12345', false],
  ])('%s reports nothing; the error shows: %s', (text, error) => {
    const { seen, code } = mount();
    fireEvent.change(code, { target: { value: text } });
    expect(seen).toEqual([]);
    expect(screen.queryByText('Écris un code comme #efb504') !== null).toBe(error);
  });

  it('a six-digit code is taken as typed, and its swatch shows pressed', () => {
    const { seen, code } = mount();
    fireEvent.change(code, { target: { value: '#DB0000' } });
    expect(seen).toEqual(['#db0000']);
    expect(screen.getByRole('button', { name: 'Rouge' }).className).toContain('is-on');
  });

  it('Shift+Right raises the saturation by tenths up to 1, and the keys do nothing else', () => {
    const { area } = mount('#808080');
    for (let press = 0; press < 12; press += 1) {
      const event = new KeyboardEvent('keydown', { key: 'ArrowRight', shiftKey: true, bubbles: true, cancelable: true });
      act(() => void area.dispatchEvent(event));
      expect(event.defaultPrevented).toBe(true);
    }
    expect(area.getAttribute('aria-valuetext')).toBe('Saturation 100 %, luminosité 50 %');
  });

  it('a press on the area captures the pointer and picks saturation and brightness there', () => {
    const { seen, area } = mount('#000000');
    area.getBoundingClientRect = () => ({ left: 10, top: 20, width: 100, height: 64, right: 110, bottom: 84, x: 10, y: 20, toJSON: () => ({}) });
    const capture = vi.fn();
    area.setPointerCapture = capture;
    area.hasPointerCapture = () => true;
    fireEvent.pointerDown(area, { pointerId: 3, clientX: 110, clientY: 20 });
    expect(capture).toHaveBeenCalledWith(3);
    // Hue 0 (red) at full saturation and brightness.
    expect(seen.at(-1)).toBe('#ff0000');
    fireEvent.pointerMove(area, { pointerId: 3, clientX: 500, clientY: 500 });
    expect(seen.at(-1)).toBe('#000000');
  });

  it('a swatch reports its colour', () => {
    const { seen } = mount();
    fireEvent.click(screen.getByRole('button', { name: 'Bleu' }));
    expect(seen).toEqual(['#007fdb']);
  });
});
