import { createEffect, createMemo, type JSX } from 'solid-js';
import { themeFrame } from '../../theme/container';
import '../../theme/overlay.css';
import { TipLayer } from '../kit/Tip';

interface ThemeContainerProps {
  theme: string;
  header: string;
  children: JSX.Element;
}

/** The frame's style as the DOM names it: custom properties as they are, the rest in CSS case. */
function cssStyle(style: Record<string, string>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [name, value] of Object.entries(style)) {
    out[name.startsWith('--') ? name : name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)] = value;
  }
  return out;
}

/** Wraps every view in the overlay element, painted with the looked-up theme in dark mode. */
export function ThemeContainer(props: ThemeContainerProps) {
  const frame = createMemo(() => themeFrame(props.theme, props.header));
  const style = createMemo(() => cssStyle(frame().style as Record<string, string>));
  createEffect(() => {
    document.documentElement.style.setProperty('--page-body', style()['--color-background-body']);
  });
  return (
    <div class="overlay" data-theme={frame().themeId} data-header={frame().header} style={style()}>
      {/* Tooltips open inside the overlay, so the theme's tokens reach them. */}
      <TipLayer>{props.children}</TipLayer>
    </div>
  );
}
