import { Show } from 'solid-js';
import { MAX_ANTI_LAG, MIN_ANTI_LAG } from '../../settings/document';
import { clearZaapChoices, setAntiLag, setZaapDefault } from '../../settings/changes';
import { settingsRoutePreview } from '../../travel/editorTexts';
import { commitAntiLag, hasItemZaapChoices } from '../sheet/sheetModel';
import { NumberField } from '../kit/NumberField';
import { Switch } from '../kit/Switch';
import { useUi } from '../overlay/controller';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { InlineZaapPastilleIcon } from './sheetIcons';


export function ZaapSection() {
  const { t, lang } = useI18n();
  const { settings, update } = useStore();
  const ui = useUi();
  const sample = () => settingsRoutePreview(settings());
  const canReset = () => hasItemZaapChoices(settings().zaapOn, settings().customs.map((custom) => custom.id));

  return (
    <section class="psec">
      <figure class="pchat">
        <figcaption class="pchat__caption">{t().clickCopies}</figcaption>
        <code class="pchat__code" title={sample()}>{sample()}</code>
      </figure>
      <Switch class="switch switch--spread switch--sm" checked={settings().zaapDefault}
        onChange={(on) => update((doc) => setZaapDefault(doc, on))}>
        <span class="switch__label">{t().goThroughZaap}</span>
        <span class="switch__track" aria-hidden="true">
          <span class="switch__handle" />
        </span>
      </Switch>
      <div class="pzaap__row">
        <span class="plook__label" aria-hidden="true">{t().antiLag}</span>
        <NumberField
          label={t().antiLag}
          lang={lang()}
          min={MIN_ANTI_LAG}
          max={MAX_ANTI_LAG}
          value={settings().antiLag}
          onCommit={(value) => update((doc) => setAntiLag(doc, commitAntiLag(value, doc.antiLag)))}
        />
      </div>
      <p class="psec__lead">{t().zaapLead}</p>
      <p class="psec__lead">
        {t().zaapBadgeBefore} <InlineZaapPastilleIcon /> {t().zaapBadgeAfter}
      </p>
      <Show when={canReset()}>
        <button
          type="button"
          class="button button--borderless button--sm"
          onClick={() => {
            update(clearZaapChoices);
            ui.notify((t) => t.zaapChoicesReset);
          }}
        >
          {t().resetZaapChoices}
        </button>
      </Show>
    </section>
  );
}
