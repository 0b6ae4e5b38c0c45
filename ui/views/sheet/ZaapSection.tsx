import { Button, Group, Input, NumberField, Switch } from 'react-aria-components';
import { clearZaapChoices, setAntiLag, setZaapDefault } from '../../settings/changes';
import { useI18n } from '../../settings/i18n';
import { useStore } from '../../settings/store';
import { settingsRoutePreview } from '../../travel/editorTexts';
import { MinusIcon, PlusIcon } from '../icons';
import { useUi } from '../overlay/controller';
import { commitAntiLag, hasItemZaapChoices } from './sheetModel';
import { ZaapPastilleIcon } from './sheetIcons';

export function ZaapSection() {
  const { t } = useI18n();
  const { settings, update } = useStore();
  const ui = useUi();
  const sample = settingsRoutePreview(settings);
  const canReset = hasItemZaapChoices(settings.zaapOn, settings.customs.map((custom) => custom.id));

  return (
    <section className="psec">
      <figure className="pchat">
        <figcaption className="pchat__caption">{t.clickCopies}</figcaption>
        <code className="pchat__code" title={sample}>{sample}</code>
      </figure>
      <Switch
        className="switch switch--spread switch--sm"
        isSelected={settings.zaapDefault}
        onChange={(on) => update((doc) => setZaapDefault(doc, on))}
      >
        <span className="switch__label">{t.goThroughZaap}</span>
        <span className="switch__track" aria-hidden="true">
          <span className="switch__handle" />
        </span>
      </Switch>
      <div className="pzaap__row">
        <span className="plook__label" aria-hidden="true">{t.antiLag}</span>
        <NumberField
          className="number-field"
          aria-label={t.antiLag}
          minValue={1}
          maxValue={5}
          step={1}
          isWheelDisabled
          formatOptions={{ maximumFractionDigits: 0 }}
          value={settings.antiLag}
          onChange={(value) => update((doc) => setAntiLag(doc, commitAntiLag(value, doc.antiLag)))}
        >
          <Group className="number-field__group">
            <Button slot="decrement" className="number-field__step"><MinusIcon /></Button>
            <Input className="number-field__input" />
            <Button slot="increment" className="number-field__step"><PlusIcon /></Button>
          </Group>
        </NumberField>
      </div>
      <p className="psec__lead">{t.zaapLead}</p>
      <p className="psec__lead">
        {t.zaapBadgeBefore} <ZaapPastilleIcon className="inline-icon" /> {t.zaapBadgeAfter}
      </p>
      {canReset && (
        <Button
          className="button button--borderless button--sm"
          onPress={() => {
            update(clearZaapChoices);
            ui.notify((t) => t.zaapChoicesReset);
          }}
        >
          {t.resetZaapChoices}
        </Button>
      )}
    </section>
  );
}
