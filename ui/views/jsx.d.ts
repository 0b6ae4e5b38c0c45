import 'solid-js';

// The SVG attribute that keeps an icon out of the tab order of engines that still honour it;
// Solid's own element types leave it out.
declare module 'solid-js' {
  namespace JSX {
    interface SvgSVGAttributes<T> {
      focusable?: 'true' | 'false';
    }
  }
}
