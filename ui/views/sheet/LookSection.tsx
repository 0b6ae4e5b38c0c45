import { createSignal, createUniqueId, For } from 'solid-js';
import { HEADER_STYLES } from '../../settings/document';
import { setHeaderStyle, setLanguage, setOpacity, setTheme } from '../../settings/changes';
import { LANGUAGE_NAMES, LANGUAGES } from '../../settings/language';
import { findTheme, THEMES } from '../../theme/themes';
import { MAX_OPACITY_PERCENT, MIN_OPACITY_PERCENT, opacityPercent } from '../sheet/sheetModel';
import { HIDDEN_INPUT } from '../kit/hiddenInput';
import { Select } from '../kit/Select';
import { Slider } from '../kit/Slider';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';

const PRODUCT_NAME = 'PNJ Veltra';
const LANGUAGE_OPTIONS = LANGUAGES.map((code) => ({ key: code, label: LANGUAGE_NAMES[code] }));

export function LookSection() {
  const { t, lang } = useI18n();
  const { settings, update } = useStore();
  const [previewed, setPreviewed] = createSignal<string | null>(null);
  const current = () => findTheme(settings().theme);
  const shownTheme = () => {
    const id = previewed();
    return id === null ? current() : findTheme(id);
  };
  const percent = () => opacityPercent(settings().opacity);

  return (
    <section class="psec plook">
      <div class="plook__row">
        <span class="plook__label" aria-hidden="true">{t().language}</span>
        <Select
          class="field field--sm plook__select"
          aria-label={t().language}
          options={LANGUAGE_OPTIONS}
          selectedKey={lang()}
          onSelect={(key) => update((doc) => setLanguage(doc, key))}
        />
      </div>

      <h3 class="plook__label plook__label--value">
        {t().theme} <span aria-live="polite">{shownTheme().name}</span>
      </h3>
      <ThemeCards current={current().id} onPick={(id) => update((doc) => setTheme(doc, id))} onPreview={setPreviewed} />

      <div class="plook__row">
        <span class="plook__label" aria-hidden="true">{t().banner}</span>
        <div class="segmented" role="radiogroup" aria-label={t().bannerAndCards}>
          <For each={HEADER_STYLES}>
            {(style) => (
              <button
                type="button"
                class="segmented__option"
                role="radio"
                aria-checked={settings().header === style}
                data-selected={settings().header === style || undefined}
                onClick={() => update((doc) => setHeaderStyle(doc, style))}
              >
                {style === 'banner' ? t().tinted : t().plain}
              </button>
            )}
          </For>
        </div>
      </div>
      <p class="psec__lead">{t().plainLead}</p>

      <Slider
        class="plook__row plook__opacity"
        label={t().opacity}
        labelClass="plook__label"
        trackClass="plook__range"
        thumbClass="plook__thumb"
        outputClass="plook__value"
        min={MIN_OPACITY_PERCENT}
        max={MAX_OPACITY_PERCENT}
        value={percent()}
        onChange={(value) => update((doc) => setOpacity(doc, value))}
        output={(n) => t().percent({ n })}
      />
      <p class="plook__version">{`${PRODUCT_NAME} ${__APP_VERSION__}`}</p>
    </section>
  );
}

/** The theme cards as one radio group: pointing at or focusing a card previews its name only. */
function ThemeCards(props: { current: string; onPick(id: string): void; onPreview(id: string | null): void }) {
  const { t } = useI18n();
  const name = createUniqueId();
  const [ring, setRing] = createSignal<string | null>(null);
  return (
    <div class="themes" role="radiogroup" aria-label={t().theme} onPointerLeave={() => props.onPreview(null)}>
      <For each={THEMES}>
        {(theme) => (
          <label
            class="theme-card"
            data-selected={theme.id === props.current || undefined}
            data-focus-visible={ring() === theme.id || undefined}
            style={{ '--card-banner': theme.colors.banner, '--card-accent': theme.colors.accent, '--card-bar': theme.colors.bar }}
            onPointerEnter={() => props.onPreview(theme.id)}
          >
            <input
              type="radio"
              name={name}
              value={theme.id}
              aria-label={theme.name}
              checked={theme.id === props.current}
              style={HIDDEN_INPUT}
              onChange={() => props.onPick(theme.id)}
              onFocus={(event) => {
                props.onPreview(theme.id);
                if (event.currentTarget.matches(':focus-visible')) setRing(theme.id);
              }}
              onBlur={() => {
                props.onPreview(null);
                setRing(null);
              }}
            />
            <span class="theme-card__face" title={theme.name}>
              <span class="theme-card__pip" />
            </span>
          </label>
        )}
      </For>
    </div>
  );
}
