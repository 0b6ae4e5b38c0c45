import { useEffect, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { Button, Tab, TabList, TabPanel, Tabs } from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { DraftEditor } from '../editors/DraftEditor';
import { HeaderBar } from '../header/HeaderBar';
import { Tip } from '../kit/Tip';
import { useUi, type SheetSection } from '../overlay/controller';
import { LookSection } from './LookSection';
import { PositionsSection } from './PositionsSection';
import { ProfilesSection } from './ProfilesSection';
import { escapeInSheet, SHEET_SECTIONS, sheetTitleKey } from './sheetModel';
import { ChevronLeftIcon, MapPinIcon, PaletteIcon, PeopleIcon, ZaapPastilleIcon } from './sheetIcons';
import { useSheetLayout } from './useSheetLayout';
import { ZaapSection } from './ZaapSection';
import './sheet.css';

const TAB_ICONS: Record<SheetSection, ReactNode> = {
  look: <PaletteIcon />,
  zaap: <ZaapPastilleIcon />,
  positions: <MapPinIcon />,
  profiles: <PeopleIcon />,
};

const SECTION_VIEWS: Record<SheetSection, () => ReactNode> = {
  look: LookSection,
  zaap: ZaapSection,
  positions: PositionsSection,
  profiles: ProfilesSection,
};

/** The layer over the launcher that holds the settings sheet while it is open. */
export function SettingsSheet() {
  const ui = useUi();
  const layer = useRef<HTMLDivElement>(null);
  const open = ui.sheet.section !== null;

  useEffect(() => {
    if (open) layer.current?.focus({ preventScroll: true });
  }, [open]);

  // A draft or section that goes away takes the focused field with it; the layer takes the focus
  // back so that the next Escape still reaches it.
  const { section, draft } = ui.sheet;
  useEffect(() => {
    const element = layer.current;
    if (element && !element.contains(document.activeElement)) element.focus({ preventScroll: true });
  }, [section, draft === null]);

  // The sheet covers the launcher: while it is open, what lies beneath can be neither reached nor read.
  useEffect(() => {
    const element = layer.current;
    if (!open || !element?.parentElement) return;
    const beneath = [...element.parentElement.children].filter(
      (sibling) => sibling !== element && !sibling.hasAttribute('inert') && !sibling.matches('[data-react-aria-top-layer]'),
    );
    beneath.forEach((sibling) => sibling.setAttribute('inert', ''));
    return () => beneath.forEach((sibling) => sibling.removeAttribute('inert'));
  }, [open]);

  if (!open) return null;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Menus, selectors and rename fields inside handle their own Escape first.
    if (event.key !== 'Escape' || event.isDefaultPrevented() || event.nativeEvent.defaultPrevented) return;
    const action = escapeInSheet(ui.sheet);
    if (action === 'none') return;
    event.preventDefault();
    if (action === 'dropDraft') ui.setDraft(null);
    else ui.closeSettings();
  };

  return (
    <div ref={layer} className="sheet-layer" tabIndex={-1} onKeyDown={onKeyDown}>
      <SheetFrame />
    </div>
  );
}

function SheetFrame() {
  const { t } = useI18n();
  const ui = useUi();
  const frame = useRef<HTMLDivElement>(null);
  const layout = useSheetLayout(frame);
  const { section, draft } = ui.sheet;
  const title = t[sheetTitleKey(draft)];
  const classes = `psheet${layout.showsTabText ? ' psheet--wide' : ''}${layout.hidesHints ? ' psheet--short' : ''}`;

  const back = (
    <Tip label={draft ? t.backToList : t.closeSettingsTitle}>
      <Button
        className="pbar__back"
        aria-label={draft ? t.back : t.closeSettings}
        onPress={() => (draft ? ui.setDraft(null) : ui.closeSettings())}
      >
        <ChevronLeftIcon />
      </Button>
    </Tip>
  );

  const current = section ?? 'look';
  // One frame element for both states, so its size keeps being observed across drafts.
  return (
    <div ref={frame} className={classes} role="dialog" aria-label={title}>
      {draft ? (
        <>
          <HeaderBar variant="pbar--sheet" profiles={false} settings={false} start={back} title={title} />
          <div className="psheet__content is-form">
            <DraftEditor draft={draft} onChange={ui.setDraft} onEnd={() => ui.setDraft(null)} />
          </div>
        </>
      ) : (
        <Tabs
          className="psheet__tabs-root"
          selectedKey={current}
          onSelectionChange={(key) => ui.openSettings(key as SheetSection)}
        >
          <HeaderBar
            variant="pbar--sheet"
            profiles={false}
            settings={false}
            start={back}
            content={
              <TabList className="psheet__tabs" aria-label={t.categories}>
                {SHEET_SECTIONS.map((id) => (
                  <Tab key={id} id={id} className="psheet__tab" aria-label={t.sections[id]}>
                    <span className="psheet__tab-face" title={t.sections[id]}>
                      {TAB_ICONS[id]}
                      {id === current && layout.showsTabText && <span className="psheet__tab-label">{t.sections[id]}</span>}
                    </span>
                  </Tab>
                ))}
              </TabList>
            }
          />
          {SHEET_SECTIONS.map((id) => {
            const Section = SECTION_VIEWS[id];
            return (
              <TabPanel key={id} id={id} className="psheet__content">
                <Section />
              </TabPanel>
            );
          })}
        </Tabs>
      )}
    </div>
  );
}
