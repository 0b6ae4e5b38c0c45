import { useState, type CSSProperties } from 'react';
import {
  Button,
  Label,
  ListBox,
  ListBoxItem,
  Popover,
  Radio,
  RadioGroup,
  Select,
  SelectValue,
  Slider,
  SliderOutput,
  SliderThumb,
  SliderTrack,
  ToggleButton,
  ToggleButtonGroup,
} from 'react-aria-components';
import { setHeaderStyle, setLanguage, setOpacity, setTheme } from '../../settings/changes';
import { useI18n } from '../../settings/i18n';
import { LANGUAGE_NAMES, LANGUAGES } from '../../settings/language';
import { useStore } from '../../settings/store';
import { findTheme, THEMES } from '../../theme/themes';
import { MAX_OPACITY_PERCENT, MIN_OPACITY_PERCENT, opacityFill, opacityPercent } from './sheetModel';

const PRODUCT_NAME = 'PNJ Veltra';

export function LookSection() {
  const { t, lang } = useI18n();
  const { settings, update } = useStore();
  const [previewed, setPreviewed] = useState<string | null>(null);
  const current = findTheme(settings.theme);
  const shownTheme = previewed === null ? current : findTheme(previewed);
  const percent = opacityPercent(settings.opacity);

  return (
    <section className="psec plook">
      <div className="plook__row">
        <span className="plook__label" aria-hidden="true">{t.language}</span>
        <Select
          className="field field--sm plook__select"
          aria-label={t.language}
          selectedKey={lang}
          onSelectionChange={(key) => key !== null && update((doc) => setLanguage(doc, String(key)))}
        >
          <Button className="field__select">
            <SelectValue />
          </Button>
          <Popover className="select-popover">
            <ListBox className="select-list">
              {LANGUAGES.map((code) => (
                <ListBoxItem key={code} id={code} className="select-option">
                  {LANGUAGE_NAMES[code]}
                </ListBoxItem>
              ))}
            </ListBox>
          </Popover>
        </Select>
      </div>

      <h3 className="plook__label plook__label--value">
        {t.theme} <span aria-live="polite">{shownTheme.name}</span>
      </h3>
      <RadioGroup
        className="themes"
        aria-label={t.theme}
        value={current.id}
        onChange={(id) => update((doc) => setTheme(doc, id))}
        onPointerLeave={() => setPreviewed(null)}
      >
        {THEMES.map((theme) => (
          <Radio
            key={theme.id}
            value={theme.id}
            className="theme-card"
            aria-label={theme.name}
            style={{ '--card-banner': theme.colors.banner, '--card-accent': theme.colors.accent, '--card-bar': theme.colors.bar } as CSSProperties}
            onHoverStart={() => setPreviewed(theme.id)}
            onFocus={() => setPreviewed(theme.id)}
            onBlur={() => setPreviewed(null)}
          >
            <span className="theme-card__face" title={theme.name}>
              <span className="theme-card__pip" />
            </span>
          </Radio>
        ))}
      </RadioGroup>

      <div className="plook__row">
        <span className="plook__label" aria-hidden="true">{t.banner}</span>
        <ToggleButtonGroup
          className="segmented"
          aria-label={t.bannerAndCards}
          selectionMode="single"
          disallowEmptySelection
          selectedKeys={[settings.header]}
          onSelectionChange={(keys) => {
            const [style] = [...keys];
            if (style !== undefined) update((doc) => setHeaderStyle(doc, String(style)));
          }}
        >
          <ToggleButton id="banner" className="segmented__option">{t.tinted}</ToggleButton>
          <ToggleButton id="block" className="segmented__option">{t.plain}</ToggleButton>
        </ToggleButtonGroup>
      </div>
      <p className="psec__lead">{t.plainLead}</p>

      <Slider
        className="plook__row plook__opacity"
        minValue={MIN_OPACITY_PERCENT}
        maxValue={MAX_OPACITY_PERCENT}
        step={1}
        value={percent}
        onChange={(value) => update((doc) => setOpacity(doc, value))}
      >
        <Label className="plook__label">{t.opacity}</Label>
        <SliderTrack className="plook__range" style={{ '--fill': `${opacityFill(percent)}%` } as CSSProperties}>
          <SliderThumb className="plook__thumb" />
        </SliderTrack>
        <SliderOutput className="plook__value">{() => t.percent({ n: percent })}</SliderOutput>
      </Slider>

      <p className="plook__version">{`${PRODUCT_NAME} ${__APP_VERSION__}`}</p>
    </section>
  );
}
