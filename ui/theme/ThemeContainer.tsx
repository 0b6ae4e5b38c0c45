import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { UNSAFE_PortalProvider as PortalProvider } from 'react-aria/PortalProvider';
import { themeFrame } from './container';
import './overlay.css';

interface ThemeContainerProps {
  theme: string;
  header: string;
  children: ReactNode;
}

/** Wraps every view in the overlay element, painted with the looked-up theme in dark mode. */
export function ThemeContainer({ theme, header, children }: ThemeContainerProps) {
  const frame = themeFrame(theme, header);
  const [overlay, setOverlay] = useState<HTMLDivElement | null>(null);
  // Popovers and tooltips open inside the overlay, so the theme's tokens reach them.
  const portalTarget = useCallback(() => overlay, [overlay]);
  const body = (frame.style as Record<string, string>)['--color-background-body'];

  useEffect(() => {
    document.documentElement.style.setProperty('--page-body', body);
  }, [body]);

  return (
    <div ref={setOverlay} className="overlay" data-theme={frame.themeId} data-header={frame.header} style={frame.style}>
      <PortalProvider getContainer={overlay ? portalTarget : null}>{children}</PortalProvider>
    </div>
  );
}
