import { createSignal, onCleanup, onMount, type Accessor } from 'solid-js';
import { sheetLayout, type SheetLayout } from '../sheet/sheetModel';

/** The sheet's own size decides its tab text and hints; followed as the window is resized. */
export function createSheetLayout(sheet: () => HTMLElement | undefined): Accessor<SheetLayout> {
  const [layout, setLayout] = createSignal<SheetLayout>(
    { showsTabText: true, hidesHints: false },
    { equals: (a, b) => a.showsTabText === b.showsTabText && a.hidesHints === b.hidesHints },
  );
  onMount(() => {
    const element = sheet();
    if (!element) return;
    const measure = () => setLayout(sheetLayout(element.clientWidth, element.clientHeight));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    onCleanup(() => observer.disconnect());
  });
  return layout;
}
