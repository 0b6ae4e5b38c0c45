import { useCallback, useState } from 'react';
import {
  Button,
  ComboBox,
  Header,
  Input,
  Label,
  ListBox,
  ListBoxItem,
  ListBoxSection,
  Popover,
  Text,
} from 'react-aria-components';
import { useI18n } from '../../settings/i18n';
import { Icon } from '../icons';
import type { ZaapOptionSection } from './editorModel';

interface ZaapSelectProps {
  sections: readonly ZaapOptionSection[];
  /** "auto" or the chosen zaap's position key. */
  value: string;
  isDisabled: boolean;
  onChoose: (value: string) => void;
}

function ChevronDown() {
  return (
    <Icon strokeLinecap="butt" strokeLinejoin="miter">
      <path d="M4 6l4 4 4-4" />
    </Icon>
  );
}

/** The editor's searchable zaap chooser: "auto" first, then zaaps by distance, other world maps in sections. */
export function ZaapSelect({ sections, value, isDisabled, onChoose }: ZaapSelectProps) {
  const { t } = useI18n();
  // The list opens beside its field without hiding the rest of the page; it stays inside the sheet's
  // dialog, the region that holds the form, rather than loose in the overlay.
  const [dialog, setDialog] = useState<Element | null>(null);
  const findDialog = useCallback((node: HTMLDivElement | null) => setDialog(node?.closest('[role="dialog"]') ?? null), []);
  return (
    <ComboBox
      ref={findDialog}
      className="field zaap-select"
      selectedKey={isDisabled ? null : value}
      onSelectionChange={(key) => {
        if (key !== null) onChoose(String(key));
      }}
      isDisabled={isDisabled}
      menuTrigger="focus"
    >
      <Label className="field__label">{t.zaap}</Label>
      <div className="field__control">
        <Input className="field__input" placeholder={t.searchZaap} spellCheck={false} />
        <Button className="field__button">
          <ChevronDown />
        </Button>
      </div>
      {isDisabled && (
        <Text slot="description" className="field__description">
          {t.coordinatesFirst}
        </Text>
      )}
      <Popover className="zaap-select__popover" placement="bottom start" UNSTABLE_portalContainer={dialog ?? undefined}>
        <ListBox className="zaap-select__list">
          {sections.map((section, index) => (
            <ListBoxSection key={section.title ?? `section-${index}`} id={section.title ?? `section-${index}`} className="zaap-select__section">
              {section.title !== null && <Header className="zaap-select__title">{section.title}</Header>}
              {section.options.map((option) => (
                // Named by its whole visible text, distance included, so what is read matches what is shown.
                <ListBoxItem key={option.value} id={option.value} textValue={option.label} className="zaap-select__option">
                  <span className="zaap-select__label">{option.label}</span>
                  {option.description !== '' && <span className="zaap-select__description">{option.description}</span>}
                </ListBoxItem>
              ))}
            </ListBoxSection>
          ))}
        </ListBox>
      </Popover>
    </ComboBox>
  );
}
