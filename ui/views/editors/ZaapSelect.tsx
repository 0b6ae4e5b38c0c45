import { Show } from 'solid-js';
import type { ZaapOption, ZaapOptionSection } from '../editors/editorModel';
import { ComboBox } from '../kit/ComboBox';
import { useI18n } from '../../settings/i18n';
import { ChevronDownIcon } from './editorIcons';

interface ZaapSelectProps {
  sections: readonly ZaapOptionSection[];
  /** "auto" or the chosen zaap's position key. */
  value: string;
  disabled: boolean;
  onChoose(value: string): void;
}

type KeyedZaapOption = ZaapOption & { key: string };

const CLASSES = {
  popover: 'zaap-select__popover',
  list: 'zaap-select__list',
  section: 'zaap-select__section',
  title: 'zaap-select__title',
  option: 'zaap-select__option',
};

/** The editor's searchable zaap chooser: "auto" first, then zaaps by distance, other world maps in sections. */
export function ZaapSelect(props: ZaapSelectProps) {
  const { t, lang } = useI18n();
  const sections = (): { title: string | null; options: KeyedZaapOption[] }[] =>
    props.sections.map((section) => ({ title: section.title, options: section.options.map((option) => ({ ...option, key: option.value })) }));
  return (
    <ComboBox<KeyedZaapOption>
      class="field zaap-select"
      classes={CLASSES}
      label={t().zaap}
      lang={lang()}
      placeholder={t().searchZaap}
      sections={sections()}
      selectedKey={props.disabled ? null : props.value}
      disabled={props.disabled}
      description={props.disabled ? t().coordinatesFirst : undefined}
      onSelect={props.onChoose}
      buttonIcon={<ChevronDownIcon />}
      renderOption={(option) => (
        // Named by its whole visible text, distance included, so what is read matches what is shown.
        <>
          <span class="zaap-select__label">{option.label}</span>
          <Show when={option.description !== ''}>
            <span class="zaap-select__description">{option.description}</span>
          </Show>
        </>
      )}
    />
  );
}
