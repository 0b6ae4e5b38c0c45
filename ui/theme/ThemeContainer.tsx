import { createEffect, createMemo, type JSX } from 'solid-js';
import { themeFrame } from './container';
import './overlay.css';
import { TipLayer } from '../views/kit/Tip';

interface ThemeContainerProps {
  theme: string;
  header: string;
  children: JSX.Element;
}

/** Wraps every view in the overlay element, painted with the looked-up theme in dark mode. */
export function ThemeContainer(props: ThemeContainerProps) {
  const frame = createMemo(() => themeFrame(props.theme, props.header));
  createEffect(() => {
    document.documentElement.style.setProperty('--page-body', frame().style['--color-background-body']);
  });
  return (
    <div class="overlay" data-theme={frame().themeId} data-header={frame().header} style={frame().style}>
      {/* Tooltips open inside the overlay, so the theme's tokens reach them. */}
      <TipLayer>{props.children}</TipLayer>
    </div>
  );
}
