import { createEffect, For, on, onCleanup, Show, type JSX } from 'solid-js';
import type { SheetSection } from '../overlay/sheetState';
import { escapeInSheet, SHEET_SECTIONS, sheetTitleKey } from '../sheet/sheetModel';
import { DraftEditor } from '../editors/DraftEditor';
import { HeaderBar } from '../header/HeaderBar';
import { Tab, TabList, TabPanel, Tabs } from '../kit/Tabs';
import { useTips } from '../kit/Tip';
import { useUi } from '../overlay/controller';
import { useI18n } from '../../settings/i18n';
import { LookSection } from './LookSection';
import { PositionsSection } from './PositionsSection';
import { ProfilesSection } from './ProfilesSection';
import { ZaapSection } from './ZaapSection';
import { ChevronLeftIcon, MapPinIcon, PaletteIcon, PeopleIcon, ZaapPastilleIcon } from './sheetIcons';
import { createSheetLayout } from './sheetLayout';
import '../editors/editors.css';
import '../sheet/sheet.css';

const TAB_ICONS: Record<SheetSection, () => JSX.Element> = {
  look: () => <PaletteIcon />,
  zaap: () => <ZaapPastilleIcon />,
  positions: () => <MapPinIcon />,
  profiles: () => <PeopleIcon />,
};

const SECTION_VIEWS: Record<SheetSection, () => JSX.Element> = {
  look: LookSection,
  zaap: ZaapSection,
  positions: PositionsSection,
  profiles: ProfilesSection,
};

/** The layer over the launcher that holds the settings sheet while it is open. */
export function SettingsSheet() {
  const ui = useUi();
  const open = () => ui.sheet().section !== null;
  return (
    <Show when={open()}>
      <SheetLayer />
    </Show>
  );
}

function SheetLayer() {
  const ui = useUi();
  let layer!: HTMLDivElement;

  // A draft or section that goes away takes the focused field with it; the layer takes the focus
  // back so that the next Escape still reaches it (and on opening, it takes it first).
  createEffect(
    on([() => ui.sheet().section, () => ui.sheet().draft === null], () => {
      if (!layer.contains(document.activeElement)) layer.focus({ preventScroll: true });
    }),
  );

  // The sheet covers the launcher: while it is open, what lies beneath can be neither reached nor read.
  createEffect(() => {
    const beneath = [...(layer.parentElement?.children ?? [])].filter(
      (sibling) => sibling !== layer && !sibling.hasAttribute('inert') && !sibling.matches('.tip, .notices'),
    );
    beneath.forEach((sibling) => sibling.setAttribute('inert', ''));
    onCleanup(() => beneath.forEach((sibling) => sibling.removeAttribute('inert')));
  });

  const onKeyDown = (event: KeyboardEvent) => {
    // Menus, selectors and rename fields inside handle their own Escape first.
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    const action = escapeInSheet(ui.sheet());
    if (action === 'none') return;
    event.preventDefault();
    if (action === 'dropDraft') ui.setDraft(null);
    else ui.closeSettings();
  };

  return (
    <div ref={layer} class="sheet-layer" tabindex="-1" onKeyDown={onKeyDown}>
      <SheetFrame />
    </div>
  );
}

function SheetFrame() {
  const { t } = useI18n();
  const ui = useUi();
  const tips = useTips();
  let frame!: HTMLDivElement;
  const layout = createSheetLayout(() => frame);
  const draft = () => ui.sheet().draft;
  const current = () => ui.sheet().section ?? 'look';
  const title = () => t()[sheetTitleKey(draft())];
  const classes = () => `psheet${layout().showsTabText ? ' psheet--wide' : ''}${layout().hidesHints ? ' psheet--short' : ''}`;

  const back = () => (
    <button
      ref={(button) => tips.trigger(button, () => (draft() ? t().backToList : t().closeSettingsTitle))}
      type="button"
      class="pbar__back"
      aria-label={draft() ? t().back : t().closeSettings}
      onClick={() => (draft() ? ui.setDraft(null) : ui.closeSettings())}
    >
      <ChevronLeftIcon />
    </button>
  );

  // One frame element for both states, so its size keeps being observed across drafts.
  return (
    <div ref={frame} class={classes()} role="dialog" aria-label={title()}>
      <Show
        when={draft() === null}
        fallback={
          <>
            <HeaderBar variant="pbar--sheet" profiles={false} settings={false} start={back()} title={title()} />
            <div class="psheet__content is-form">
              <DraftEditor draft={draft()!} onChange={ui.setDraft} onEnd={() => ui.setDraft(null)} />
            </div>
          </>
        }
      >
        <Tabs class="psheet__tabs-root" selectedKey={current()} onSelect={(key) => ui.openSettings(key as SheetSection)}>
          <HeaderBar variant="pbar--sheet" profiles={false} settings={false} start={back()}>
            <TabList class="psheet__tabs" aria-label={t().categories}>
              <For each={SHEET_SECTIONS}>
                {(id) => (
                  <Tab key={id} class="psheet__tab" aria-label={t().sections[id]}>
                    <span class="psheet__tab-face" title={t().sections[id]}>
                      {TAB_ICONS[id]()}
                      <Show when={id === current() && layout().showsTabText}>
                        <span class="psheet__tab-label">{t().sections[id]}</span>
                      </Show>
                    </span>
                  </Tab>
                )}
              </For>
            </TabList>
          </HeaderBar>
          <For each={SHEET_SECTIONS}>
            {(id) => (
              <TabPanel key={id} class="psheet__content">
                {SECTION_VIEWS[id]()}
              </TabPanel>
            )}
          </For>
        </Tabs>
      </Show>
    </div>
  );
}
