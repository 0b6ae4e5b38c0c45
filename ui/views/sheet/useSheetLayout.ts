import { useEffect, useState, type RefObject } from 'react';
import { sheetLayout, type SheetLayout } from './sheetModel';

/** The sheet's own size decides its tab text and hints; followed as the window is resized. */
export function useSheetLayout(sheet: RefObject<HTMLElement | null>): SheetLayout {
  const [layout, setLayout] = useState<SheetLayout>({ showsTabText: true, hidesHints: false });
  useEffect(() => {
    const element = sheet.current;
    if (!element) return;
    const measure = () => {
      const next = sheetLayout(element.clientWidth, element.clientHeight);
      setLayout((current) =>
        current.showsTabText === next.showsTabText && current.hidesHints === next.hidesHints ? current : next,
      );
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [sheet]);
  return layout;
}
